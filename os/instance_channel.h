#pragma once

#include <QByteArray>

#include <functional>

namespace kojiban {

// What a later start hands the running copy so that it may take the keyboard in the user's
// name: the X server time of the user's last input in that start (0: none) and the token the
// desktop gave that start (DESKTOP_STARTUP_ID on X11, XDG_ACTIVATION_TOKEN on Wayland; empty:
// none).
struct UserActivation {
    quint32 userTime = 0;
    QByteArray token;
    friend bool operator==(const UserActivation &, const UserActivation &) = default;
};

// How a later start asks the running copy to come forward.
class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    // In the copy that holds the instance lock: from now on each request runs `comeForward`
    // from the event loop.
    virtual void listen(std::function<void(const UserActivation &)> comeForward) = 0;
    // Stops listening. Done while the lock is still held, so that it never touches the channel
    // of a copy that starts after it.
    virtual void close() = 0;
    // In a copy that met a running one: asks it once, and waits a little (bounded) for its word
    // that it has asked to come forward. False when it could not be reached.
    virtual bool askRunningCopy(const UserActivation &activation) = 0;
};

} // namespace kojiban
