#include "pause.h"

#include "os/clock.h"

#include <QEventLoop>

#include <functional>

namespace kojiban {

Pause::Pause(Clock &clock)
    : clock_(clock) {}

bool Pause::wait(std::chrono::nanoseconds length) {
    QEventLoop loop;
    QEventLoop *outer = loop_;
    loop_ = &loop;
    cancelled_ = false;
    // Measured on the monotonic clock: midnight or a change of the system time cannot stretch it.
    const auto deadline = clock_.monotonicNow() + length;
    std::function<void()> arm = [&] {
        clock_.callAt(deadline, &loop, [&] {
            if (clock_.monotonicNow() >= deadline)
                loop.quit();
            else
                arm();
        });
    };
    arm();
    // A modal box opened meanwhile runs its own loop; a quit that falls inside it takes effect as
    // soon as the box is closed.
    loop.exec();
    loop_ = outer;
    return !cancelled_;
}

void Pause::cancel() {
    if (!loop_)
        return;
    cancelled_ = true;
    loop_->quit();
}

} // namespace kojiban
