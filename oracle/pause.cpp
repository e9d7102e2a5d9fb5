#include "pause.h"

#include "os/clock.h"

#include <QEventLoop>

namespace kojiban {

Pause::Pause(Clock &clock, PopupMenus &popups)
    : clock_(clock)
    , popups_(popups) {}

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
                endWhenNoPopup(loop);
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

void Pause::endWhenNoPopup(QEventLoop &loop) {
    // Asked again after each close: a menu closing may hand over to its parent menu.
    if (!popups_.callWhenClosed(&loop, [this, &loop] { endWhenNoPopup(loop); }))
        loop.quit();
}

void Pause::cancel() {
    if (!loop_)
        return;
    cancelled_ = true;
    loop_->quit();
}

} // namespace kojiban
