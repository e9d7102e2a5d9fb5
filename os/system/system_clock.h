/*
 * Gives the Clock's wall time, steady monotonic time, and precise one-shot timers on the Qt event
 * loop.
 */
#pragma once

#include "os/clock.h"

namespace kojiban {

class SystemClock final : public Clock {
public:
    QDateTime localNow() const override;
    std::chrono::nanoseconds monotonicNow() const override;
    void callAt(std::chrono::nanoseconds deadline, QObject *context,
                std::function<void()> fn) override;
};

} // namespace kojiban
