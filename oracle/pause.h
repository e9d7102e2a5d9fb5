#pragma once

#include <chrono>

class QEventLoop;

namespace kojiban {

class Clock;

// Waits while the event loop keeps running, so that the window stays responsive. Waiting blocks
// in the event loop with a deadline instead of polling the clock, so it costs no processor time.
// A popup menu open when the time runs out holds the end until it closes.
class Pause {
public:
    explicit Pause(Clock &clock);
    // True when the time ran out, false when cancel() ended the wait first.
    bool wait(std::chrono::nanoseconds length);
    void cancel();
    bool waiting() const { return loop_ != nullptr; }

private:
    Clock &clock_;
    QEventLoop *loop_ = nullptr;
    bool cancelled_ = false;
};

} // namespace kojiban
