#pragma once

#include <QLockFile>

#include <memory>

namespace kojiban {

// Tells whether this is the only running copy of the program for this user.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock (held until the process ends).
    virtual bool tryAcquire() = 0;
    // Gives the lock up before the process ends.
    virtual void release() = 0;
};

// A lock file in the user's private runtime directory; a lock left by a dead process is taken over.
class RuntimeDirInstanceLock final : public InstanceLock {
public:
    explicit RuntimeDirInstanceLock(QString name);
    bool tryAcquire() override;
    void release() override;

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace kojiban
