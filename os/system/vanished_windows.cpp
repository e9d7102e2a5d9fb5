#include "vanished_windows.h"

#include "end_at_once.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>

namespace kojiban {

namespace {

xcb_connection_t *watchedConnection = nullptr;

void endIfDisplayLost() {
    if (watchedConnection && xcb_connection_has_error(watchedConnection))
        endAtOnce(1);
}

} // namespace

void endAtOnceOnDisplayLoss(QGuiApplication &app) {
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || watchedConnection)
        return;
    watchedConnection = x11->connection();
    // Registered after Qt's own handlers, so it runs before them.
    std::atexit(endIfDisplayLost);
}

bool VanishedWindowCloser::nativeEventFilter(const QByteArray &eventType, void *message,
                                             qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // Windows we destroy ourselves belong to widgets that are gone or have a new one by now.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->testAttribute(Qt::WA_WState_Created) ||
            widget->internalWinId() != destroyed->window)
            continue;
        if (widget->isVisible()) {
            // Not from inside the event filter: closing may open the closing screen.
            QTimer::singleShot(0, widget, [target = QPointer<QWidget>(widget)] {
                if (target)
                    target->close();
            });
        } else if (QWindow *window = widget->windowHandle()) {
            window->destroy();
        }
        break;
    }
    return false;
}

} // namespace kojiban
