#include "instance_lock.h"

#include "xdg_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// What lies at a path, in words, for a message.
QString describe(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    QString text = path + QStringLiteral(" is ") + kindOf(info.st_mode);
    if (S_ISREG(info.st_mode) && info.st_uid != ::geteuid())
        text += QStringLiteral(" of another user");
    return text;
}

// A folder only this user can enter: ours, and closed to everybody else. `follow`: a link to
// such a folder will do.
bool isPrivateFolder(const QString &path, bool follow, QString *why) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    const int status =
        follow ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    if (status != 0 || !S_ISDIR(info.st_mode)) {
        *why = path + QStringLiteral(" is not a folder");
        return false;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *why = path + QStringLiteral(" is not a private folder of this user");
        return false;
    }
    return true;
}

// A shared folder where nobody else can rename or remove what is ours: sticky, or closed to
// others.
bool isSafeParent(const QString &path, QString *why) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0)) {
        *why = path + QStringLiteral(" is not a folder where files of a user stay theirs");
        return false;
    }
    return true;
}

} // namespace

LockPlaces lockPlacesFor(const QString &name, uint uid, const QString &root) {
    QString base = QDir::cleanPath(root);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString user = QString::number(uid);
    LockPlaces places;
    places.runtime = base + QStringLiteral("/run/user/") + user;
    places.shared = base + QStringLiteral("/tmp/") + name + QLatin1Char('-') + user;
    const QString cache = xdgHome("XDG_CACHE_HOME", QLatin1String("/.cache"));
    if (!cache.isEmpty())
        places.fallback = cache + QLatin1Char('/') + name;
    return places;
}

UserInstanceLock::UserInstanceLock(QString name, QString root)
    : name_(std::move(name))
    , root_(std::move(root)) {}

UserInstanceLock::~UserInstanceLock() {
    drop(false);
}

InstanceLock::Result UserInstanceLock::tryAcquire() {
    drop(false);
    ownFolders_.clear();
    problem_.clear();
    QStringList problems;
    QString why;
    const LockPlaces places = lockPlacesFor(name_, ::geteuid(), root_);
    for (const QString &folder : {places.runtime, places.shared}) {
        // The runtime folder is the system's to make; ours in /tmp is made when it is needed.
        if (folder == places.shared) {
            const QString parent = QFileInfo(folder).path();
            if (!isSafeParent(parent, &why)) {
                problems << why;
                continue;
            }
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
        }
        if (!isPrivateFolder(folder, false, &why)) {
            problems << why;
            continue;
        }
        ownFolders_ << folder;
        const auto result = lockIn(folder, &problems);
        if (result == Result::HeldByCopy) {
            // Not ours to keep: whatever this start took is given back as it was.
            drop(false);
            ownFolders_.move(ownFolders_.size() - 1, 0);
            return Result::HeldByCopy;
        }
    }
    if (!held_.empty())
        return Result::Acquired;

    if (places.fallback.isEmpty()) {
        problems << QStringLiteral("HOME is not an absolute path");
    } else {
        // The fallback folder is made only when it is needed.
        const QString &own = places.fallback;
        ::mkdir(QFile::encodeName(QFileInfo(own).path()).constData(), 0700);
        ::mkdir(QFile::encodeName(own).constData(), 0700);
        if (!isPrivateFolder(own, true, &why)) {
            problems << why;
        } else {
            ownFolders_ << own;
            if (const auto result = lockIn(own, &problems))
                return *result;
        }
    }
    problem_ = QStringLiteral("Kojiban cannot tell whether it is already running, because "
                              "something is in the way of its lock file:\n") +
               problems.join(QLatin1Char('\n')) +
               QStringLiteral("\nKojiban starts all the same. Remove what is in the way so that "
                              "it can tell again.");
    return Result::Unavailable;
}

std::optional<InstanceLock::Result> UserInstanceLock::lockIn(const QString &folder,
                                                             QStringList *problems) {
    const QString path = folder + QLatin1Char('/') + name_ + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(path);
    // A copy that ends between our open and our lock removes the file; the lock we then get is
    // on a file nobody else will open, so we look again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd =
            ::open(native.constData(),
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
            *problems << path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error));
            return std::nullopt;
        }
        struct stat now {};
        if (::lstat(native.constData(), &now) == 0 && now.st_dev == opened.st_dev &&
            now.st_ino == opened.st_ino) {
            held_.push_back({path, fd});
            return Result::Acquired;
        }
        ::close(fd);
    }
    *problems << path + QStringLiteral(" keeps changing");
    return std::nullopt;
}

void UserInstanceLock::release() {
    drop(true);
}

void UserInstanceLock::drop(bool removeFiles) {
    for (const Held &lock : held_) {
        // Removed while still held, so that no copy can lock the old file after us.
        if (removeFiles)
            ::unlink(QFile::encodeName(lock.path).constData());
        ::close(lock.fd);
    }
    held_.clear();
}

} // namespace kojiban
