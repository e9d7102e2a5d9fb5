#include "instance_lock.h"

#include <QStandardPaths>

namespace kojiban {

RuntimeDirInstanceLock::RuntimeDirInstanceLock(QString name)
    : name_(std::move(name)) {}

bool RuntimeDirInstanceLock::tryAcquire() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return true; // No private place for a lock: better a second copy than no copy at all.
    lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + name_ + QLatin1String(".lock"));
    if (lock_->tryLock(0))
        return true;
    // Only a live owner may keep us out; an unreadable lock is not a reason to refuse the user.
    return lock_->error() != QLockFile::LockFailedError;
}

void RuntimeDirInstanceLock::release() {
    if (lock_ && lock_->isLocked())
        lock_->unlock();
}

} // namespace kojiban
