#pragma once

#include <QAbstractNativeEventFilter>

namespace kojiban {

// Another X client may destroy one of our windows (a window manager's "kill window", a
// script). The window is then gone from the screen while the program still counts it as
// shown, and would linger with no window and its lock held. This filter takes such a window
// the way its close box would; a hidden one gets a fresh native window when next shown.
class VanishedWindowCloser final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};

} // namespace kojiban
