#include "user_instance_lock.h"

#include "paths.h"
#include "xdg_home.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kojiban {

namespace {

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("a file");
}

QString shown(const QByteArray &path) {
    return QFile::decodeName(path);
}

QString ownerName(uid_t uid) {
    passwd entry{};
    passwd *found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(uid);
}

// Only the other user or root can take it away, so the user is told it is worked around
// rather than asked to remove it.
QString othersThing(const QByteArray &path, const struct stat &info) {
    return shown(path) + QStringLiteral(" is ") + kindOf(info.st_mode) +
           QStringLiteral(" of another user, ") + ownerName(info.st_uid) +
           QStringLiteral("; Kojiban works around it");
}

// What lies at a path, in words, for a message.
QString describe(const QByteArray &path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return shown(path) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    if (info.st_uid != ::geteuid())
        return othersThing(path, info);
    return shown(path) + QStringLiteral(" is ") + kindOf(info.st_mode);
}

// A folder only this user can enter: ours, and closed to everybody else. `follow`: a link to
// such a folder will do.
bool isPrivateFolder(const QByteArray &path, bool follow, QString *why) {
    struct stat info {};
    const int status = follow ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info);
    if (status != 0 && errno == ENOENT) {
        *why = shown(path) + QStringLiteral(" is missing");
        return false;
    }
    struct stat here {};
    if (status == 0 && ::lstat(path.constData(), &here) == 0 && here.st_uid != ::geteuid()) {
        *why = othersThing(path, here);
        return false;
    }
    if (status != 0 || !S_ISDIR(info.st_mode)) {
        *why = shown(path) + QStringLiteral(" is not a folder");
        return false;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *why = shown(path) + QStringLiteral(" is not a private folder of this user");
        return false;
    }
    return true;
}

// A shared folder where nobody else can rename or remove what is ours: sticky, or closed to
// others.
bool isSafeParent(const QByteArray &path, QString *why) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0)) {
        *why = shown(path) + QStringLiteral(" is not a folder where files of a user stay theirs");
        return false;
    }
    return true;
}

} // namespace

LockPlaces lockPlacesFor(const QString &name, uint uid, const QByteArray &root) {
    QByteArray base = cleanPath(root);
    if (base.endsWith('/'))
        base.chop(1);
    const QByteArray user = QByteArray::number(uid);
    const QByteArray native = QFile::encodeName(name);
    LockPlaces places;
    places.runtime = base + "/run/user/" + user;
    places.shared = base + "/tmp/" + native + '-' + user;
    const EnvironmentFolder cache = xdgHome("XDG_CACHE_HOME", "/.cache");
    if (cache.path.isEmpty())
        places.noFallback = cache.why;
    else
        places.fallback = cache.path + '/' + native;
    return places;
}

UserInstanceLock::UserInstanceLock(QString name, QByteArray root)
    : name_(std::move(name))
    , root_(std::move(root)) {}

UserInstanceLock::~UserInstanceLock() {
    drop(false);
}

InstanceLock::Result UserInstanceLock::tryAcquire() {
    drop(false);
    ownFolders_.clear();
    problem_.clear();
    madeShared_.clear();
    QStringList problems;
    QString why;
    const LockPlaces places = lockPlacesFor(name_, ::geteuid(), root_);
    // The runtime folder comes and goes with the user's sessions, so two starts meet for sure
    // only where the shared folder is the same for both. Where it cannot be used (another user
    // took its name first) or has only just been made (what was in the way went away since an
    // earlier start), the fallback is locked as well, which every such start shares.
    bool alsoFallback = false;
    for (const QByteArray &folder : {places.runtime, places.shared}) {
        const bool shared = folder == places.shared;
        // The runtime folder is the system's to make; ours in /tmp is made when it is needed.
        if (shared) {
            if (!isSafeParent(folderOf(folder), &why)) {
                problems << why;
                alsoFallback = true;
                continue;
            }
            if (::mkdir(folder.constData(), 0700) == 0) {
                alsoFallback = true;
                madeShared_ = folder;
            }
        }
        if (!isPrivateFolder(folder, false, &why)) {
            problems << why;
            alsoFallback = alsoFallback || shared;
            continue;
        }
        ownFolders_ << folder;
        const auto result = lockIn(folder, &problems);
        if (result == Result::HeldByCopy)
            return refused();
        if (!result && shared)
            alsoFallback = true;
    }
    if (!held_.empty() && !alsoFallback)
        return Result::Acquired;

    // The system places are always named; only the fallback may be missing from the environment.
    const bool unnamed = places.fallback.isEmpty();
    if (unnamed) {
        problems << places.noFallback;
    } else {
        // The fallback folder is made only when it is needed.
        const QByteArray &own = places.fallback;
        ::mkdir(folderOf(own).constData(), 0700);
        ::mkdir(own.constData(), 0700);
        if (!isPrivateFolder(own, true, &why)) {
            problems << why;
        } else {
            ownFolders_ << own;
            const auto result = lockIn(own, &problems);
            if (result == Result::HeldByCopy)
                return refused();
            if (result)
                return Result::Acquired;
        }
    }
    if (!held_.empty())
        return Result::Acquired;
    problem_ = QStringLiteral("Kojiban cannot tell whether it is already running, because "
                              "something is in the way of its lock file:\n") +
               problems.join(QLatin1Char('\n')) +
               QStringLiteral("\nKojiban starts all the same. ") +
               (unnamed ? QStringLiteral("Remove what is in the way, or start it from your "
                                         "desktop session, so that it can tell again.")
                        : QStringLiteral("Remove what is in the way so that it can tell again."));
    return Result::Unavailable;
}

InstanceLock::Result UserInstanceLock::refused() {
    // Not ours to keep: whatever this start took is given back as it was. A shared folder it
    // made goes too, so that the next start also finds it new and meets the running copy in
    // the fallback.
    if (!madeShared_.isEmpty()) {
        for (const Held &lock : held_)
            if (folderOf(lock.path) == madeShared_)
                ::unlink(lock.path.constData());
        ::rmdir(madeShared_.constData());
    }
    drop(false);
    ownFolders_.move(ownFolders_.size() - 1, 0);
    return Result::HeldByCopy;
}

std::optional<InstanceLock::Result> UserInstanceLock::lockIn(const QByteArray &folder,
                                                             QStringList *problems) {
    const QByteArray path = folder + '/' + QFile::encodeName(name_) + ".lock";
    // A copy that ends between our open and our lock removes the file; the lock we then get is
    // on a file nobody else will open, so we look again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd =
            ::open(path.constData(),
                   O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            *problems << describe(path);
            return std::nullopt;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            ::close(fd);
            *problems << describe(path);
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldByCopy;
            *problems << shown(path) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(strerror(error));
            return std::nullopt;
        }
        struct stat now {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == opened.st_dev &&
            now.st_ino == opened.st_ino) {
            held_.push_back({path, fd});
            return Result::Acquired;
        }
        ::close(fd);
    }
    *problems << shown(path) + QStringLiteral(" keeps changing");
    return std::nullopt;
}

QByteArrayList UserInstanceLock::heldFolders() const {
    QByteArrayList folders;
    for (const Held &lock : held_)
        folders << folderOf(lock.path);
    return folders;
}

void UserInstanceLock::release() {
    drop(true);
}

void UserInstanceLock::drop(bool removeFiles) {
    for (const Held &lock : held_) {
        // Removed while still held, so that no copy can lock the old file after us.
        if (removeFiles)
            ::unlink(lock.path.constData());
        ::close(lock.fd);
    }
    held_.clear();
}

} // namespace kojiban
