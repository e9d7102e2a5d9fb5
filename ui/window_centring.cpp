#include "window_setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace kojiban {

namespace {

// The frame that the window manager last put around a window of ours. Our windows share one
// kind of border, so the next window can be placed right before its own frame is known.
QMargins lastFrame;
FrameExtentsQuery frameExtentsQuery = nullptr;
ManagerCentring managerCentring = nullptr;
ClientPositionQuery clientPositionQuery = nullptr;

QRect centredFrame(QSize client, const QMargins &frame) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client.grownBy(frame),
                               screen->availableGeometry());
}

// Waits for the window manager to frame the window, then moves it so that the frame is centred.
// Without a window manager no frame ever comes, and the window stays where it was placed.
class FrameCentring : public QObject {
public:
    FrameCentring(QWidget *window, bool managerCentres)
        : QObject(window)
        , window_(window)
        , managerCentres_(managerCentres) {
        window->installEventFilter(this);
        watchHandle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == window_)
                watchHandle();
            break;
        case QEvent::Expose:
        case QEvent::Move:
            // Looked at once the event has been handled, not in the middle of it.
            if (watched == window_->windowHandle() && !queued_) {
                queued_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { centreOnceFramed(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchHandle() {
        if (QWindow *handle = window_->windowHandle(); handle && handle != handle_) {
            handle_ = handle;
            handle->installEventFilter(this);
        }
    }

    void centreOnceFramed() {
        queued_ = false;
        QWindow *handle = window_->windowHandle();
        if (!handle || !handle->isVisible())
            return;
        // Read from the window system each time it may have changed (the window manager
        // reparented the window or announced its frame extents).
        const QMargins frame = handle->frameMargins();
        if (frame.isNull())
            return;
        // KWin maps its frame at 1x1 before sizing it: margins worked out then are negative.
        if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
            return;
        lastFrame = frame;
        const QRect wanted = centredFrame(window_->size(), frame);
        const QPoint client = wanted.topLeft() + QPoint(frame.left(), frame.top());
        const QPoint known = handle->geometry().topLeft();
        const QPoint now =
            clientPositionQuery ? clientPositionQuery(window_).value_or(known) : known;
        // The manager has just moved the window and Qt has yet to hear of it: the move it hears
        // of brings us back here, and a move asked for now could be lost against it.
        if (now != known)
            return;
        // A manager asked to centre the frame rounds its half pixels its own way; one that did
        // not centre it (openbox places by its own rules) is corrected.
        const int slack = managerCentres_ ? 1 : 0;
        if (qAbs(now.x() - client.x()) > slack || qAbs(now.y() - client.y()) > slack)
            window_->setGeometry(QRect(client, window_->size()));
        window_->removeEventFilter(this);
        handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget *window_;
    bool managerCentres_;
    QWindow *handle_ = nullptr;
    bool queued_ = false;
};

} // namespace

void setFrameExtentsQuery(FrameExtentsQuery query) {
    frameExtentsQuery = query;
    lastFrame = {};
}

void setManagerCentring(ManagerCentring centring) {
    managerCentring = centring;
}

void setClientPositionQuery(ClientPositionQuery query) {
    clientPositionQuery = query;
}

void centreOnScreen(QWidget *window) {
    if (!QGuiApplication::primaryScreen())
        return;
    // The first window asks for its frame before it is mapped, so that it appears where it stays
    // instead of moving by the frame's margins once it is framed.
    if (lastFrame.isNull() && frameExtentsQuery)
        lastFrame = frameExtentsQuery(window).value_or(QMargins());
    // Without an answer the client is centred, and the manager asked to put its frame's centre
    // where the client's is (KWin, Fluxbox).
    const bool managerCentres = lastFrame.isNull() && managerCentring && managerCentring(window);
    const QRect frame = centredFrame(window->size(), lastFrame);
    if (window->testAttribute(Qt::WA_WState_Created)) {
        // Asking made the native window: from now on a position is that of the client area.
        window->setGeometry(
            QRect(frame.topLeft() + QPoint(lastFrame.left(), lastFrame.top()), window->size()));
    } else {
        // Before the window exists on the screen a position is that of its frame.
        window->move(frame.topLeft());
    }
    new FrameCentring(window, managerCentres);
}

} // namespace kojiban
