#include "pause.h"

#include "os/clock.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kojiban {

namespace {

// Ends the wait once no popup menu is open: the result would take the menu's window away from
// under the mouse. A modal window needs no such care, since it holds the wait in its own loop.
class PopupWatch : public QObject {
public:
    PopupWatch(QEventLoop &loop, QWidget *popup)
        : QObject(&loop)
        , loop_(loop)
        , popup_(popup) {
        popup->installEventFilter(this);
        connect(popup, &QObject::destroyed, this, &PopupWatch::closed);
    }

    static void quitWhenNoPopup(QEventLoop &loop) {
        if (QWidget *popup = QApplication::activePopupWidget())
            new PopupWatch(loop, popup);
        else
            loop.quit();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide)
            closed();
        return false;
    }

private:
    void closed() {
        if (done_)
            return;
        done_ = true;
        if (popup_)
            popup_->removeEventFilter(this);
        // A menu closing may hand over to its parent menu, which is only known afterwards.
        QMetaObject::invokeMethod(
            &loop_, [loop = &loop_] { quitWhenNoPopup(*loop); }, Qt::QueuedConnection);
        deleteLater();
    }

    QEventLoop &loop_;
    QPointer<QWidget> popup_;
    bool done_ = false;
};

} // namespace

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
                PopupWatch::quitWhenNoPopup(loop);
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
