#pragma once

#include <QString>

namespace kojiban {

// Tells whether a copy of the program that the same user started is still running.
class InstanceLock {
public:
    enum class Result {
        Acquired,   // this is the only running copy; held until release() or the process ends
        HeldByCopy, // a running copy holds the lock
        Unavailable // no lock can be taken; problem() says what is in the way and where
    };
    virtual ~InstanceLock() = default;
    virtual Result tryAcquire() = 0;
    virtual QString problem() const = 0;
    // Gives the lock up before the process ends.
    virtual void release() = 0;
};

} // namespace kojiban
