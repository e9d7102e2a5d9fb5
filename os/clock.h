#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

class QObject;

namespace kojiban {

// Wall-clock time for dates, a monotonic clock for waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime localNow() const = 0;
    virtual std::chrono::nanoseconds monotonicNow() const = 0;
    // Runs `fn` from the event loop once the monotonic clock reaches `deadline`; nothing runs if
    // `context` is destroyed first.
    virtual void callAt(std::chrono::nanoseconds deadline, QObject *context,
                        std::function<void()> fn) = 0;
};

} // namespace kojiban
