#pragma once

#include "os/window_activation.h"

#include <QAbstractNativeEventFilter>

namespace kojiban {

// On X11: records the server time of each key and button of this start, and activates a
// window as of a given time the way a pager does (_NET_WM_USER_TIME on the window, then
// _NET_ACTIVE_WINDOW with that time), so that a manager that prevents focus stealing sees the
// user's own answer. A startup id carries a time too (_TIME<n>), used when no input time came.
// Elsewhere (Wayland) it only hands the token on: activating with it needs Qt's private API.
class XcbWindowActivation final : public QAbstractNativeEventFilter, public WindowActivation {
public:
    // `token`: DESKTOP_STARTUP_ID or XDG_ACTIVATION_TOKEN as this start found it, taken before
    // Qt reads and clears it.
    explicit XcbWindowActivation(QByteArray token);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    UserActivation ofThisStart() const override { return {lastInput_, token_}; }
    void activate(QWidget *window, const UserActivation &activation) override;
    // Until the X input focus has left the window that has it in this start.
    void awaitHandOver() override;
    // The time in a startup id that ends in _TIME<n>; 0 when there is none.
    static quint32 timeInStartupId(const QByteArray &id);

private:
    QByteArray token_;
    quint32 lastInput_ = 0;
};

} // namespace kojiban
