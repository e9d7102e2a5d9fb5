#pragma once

#include "os/instance_lock.h"

#include <QByteArrayList>
#include <QStringList>

#include <optional>
#include <vector>

namespace kojiban {

// Where the locks of one user lie, as the file system's bytes. `runtime` and `shared` are both
// taken, in this order; `fallback` too when `shared` cannot be used or was just made.
struct LockPlaces {
    QByteArray runtime;
    QByteArray shared;
    QByteArray fallback; // empty: none, and `noFallback` says what is missing
    QString noFallback;
};

// The system places are named by the user id alone: the runtime folder that the system makes
// for a user at login, <root>/run/user/<uid>, and a folder of ours in the shared temporary
// folder, <root>/tmp/<name>-<uid>. The environment plays no part in them, so a start after su
// or sudo -u, from ssh or cron, with XDG_RUNTIME_DIR set, unset or pointing elsewhere, meets
// the same lock as a start from the desktop. Both are taken because the runtime folder comes
// and goes with the user's sessions, and the one in /tmp may be taken by another user before
// us; then the private folder under the user's cache folder is taken as well, so that any two
// starts meet in one lock whatever lies in /tmp and whether the runtime folder is there. `root` is
// "/" for the program; the tests give a folder of their own.
LockPlaces lockPlacesFor(const QString &name, uint uid, const QByteArray &root);

// An exclusive flock() on <name>.lock in every usable place of lockPlacesFor(). The kernel drops
// the lock with the process that holds it, so a copy that crashed or was killed never keeps the
// next one out. Something else at the lock path (a directory, a FIFO, a link, another user's
// file) is never opened as a lock: that place is skipped, and only when none is usable is it
// reported; a thing of another user is named with its owner, as worked around.
class UserInstanceLock final : public InstanceLock {
public:
    explicit UserInstanceLock(QString name, QByteArray root = QByteArrayLiteral("/"));
    ~UserInstanceLock() override;
    Result tryAcquire() override;
    QString problem() const override { return problem_; }
    void release() override;
    // Where the lock is held first, as the file system's bytes; empty when it is not.
    QByteArray path() const { return held_.empty() ? QByteArray() : held_.front().path; }
    // The folders of every lock held, in the order they were taken.
    QByteArrayList heldFolders() const;
    // The private folders of this user that the last tryAcquire() found, the one where it met a
    // running copy first: where that copy can be reached.
    QByteArrayList ownFolders() const { return ownFolders_; }

private:
    struct Held {
        QByteArray path;
        int fd;
    };
    Result refused();
    // Nothing when this folder gives no answer; the reason is added to `problems`.
    std::optional<Result> lockIn(const QByteArray &folder, QStringList *problems);
    void drop(bool removeFiles);

    QString name_;
    QByteArray root_;
    QString problem_;
    QByteArrayList ownFolders_;
    QByteArray madeShared_; // the shared folder, when this start made it
    std::vector<Held> held_;
};

} // namespace kojiban
