#pragma once

#include <QStringList>

#include <optional>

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

// An exclusive flock() on <name>.lock in $XDG_RUNTIME_DIR, or in a private folder under the
// user's cache folder when that is unset or unusable. The kernel drops the lock with the
// process that holds it, so a copy that crashed or was killed never keeps the next one out.
// Something else at the lock path (a directory, a FIFO, a link, another user's file) is never
// opened as a lock: the next place is tried, and only when none is usable is it reported.
class RuntimeDirInstanceLock final : public InstanceLock {
public:
    explicit RuntimeDirInstanceLock(QString name);
    ~RuntimeDirInstanceLock() override;
    Result tryAcquire() override;
    QString problem() const override { return problem_; }
    void release() override;
    // Where the lock is held, as the file system's bytes; empty when it is not.
    QByteArray path() const { return path_; }

private:
    // Nothing when this folder gives no answer; the reason is added to `problems`.
    std::optional<Result> lockIn(const QByteArray &folder, QStringList *problems);

    QString name_;
    QString problem_;
    QByteArray path_;
    int fd_ = -1;
};

} // namespace kojiban
