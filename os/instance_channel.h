#pragma once

#include <functional>

namespace kojiban {

// How a later start asks the running copy to come forward.
class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    // In the copy that holds the instance lock: from now on each request runs `comeForward`
    // from the event loop.
    virtual void listen(std::function<void()> comeForward) = 0;
    // Stops listening. Done while the lock is still held, so that it never touches the channel
    // of a copy that starts after it.
    virtual void close() = 0;
    // In a copy that met a running one: asks it once. False when it could not be reached.
    virtual bool askRunningCopy() = 0;
};

} // namespace kojiban
