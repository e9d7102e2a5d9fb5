#pragma once

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

namespace kojiban {

// Another X client may destroy one of our windows (a window manager's "kill window", a
// script). The window is then gone from the screen while the program still counts it as
// shown, and would linger with no window and its lock held. This filter takes such a window
// the way its close box would; a hidden one gets a fresh native window when next shown.
class VanishedWindowCloser final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};

// When the connection to the X display breaks, Qt's X11 plugin ends the process with exit(),
// which runs the static destructors of a program still in the middle of its work. This ends it
// at once instead, as the program's own way out does; the kernel drops the instance lock with
// the process. Nothing is done on other platforms.
void endAtOnceOnDisplayLoss(QGuiApplication &app);

} // namespace kojiban
