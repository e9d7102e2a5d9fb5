#include "instance_lock.h"

#include "xdg_home.h"

#include <QFile>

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

QString shown(const QByteArray &path) {
    return QFile::decodeName(path);
}

// What lies at a path, in words, for a message.
QString describe(const QByteArray &path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return shown(path) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    QString text = shown(path) + QStringLiteral(" is ") + kindOf(info.st_mode);
    if (S_ISREG(info.st_mode) && info.st_uid != ::geteuid())
        text += QStringLiteral(" of another user");
    return text;
}

// A folder only this user can enter: ours, and closed to everybody else.
bool isPrivateFolder(const QByteArray &path, QString *why) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *why = shown(path) + QStringLiteral(" is not a folder");
        return false;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *why = shown(path) + QStringLiteral(" is not a private folder of this user");
        return false;
    }
    return true;
}

} // namespace

RuntimeDirInstanceLock::RuntimeDirInstanceLock(QString name)
    : name_(std::move(name)) {}

RuntimeDirInstanceLock::~RuntimeDirInstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

InstanceLock::Result RuntimeDirInstanceLock::tryAcquire() {
    QStringList problems;
    // What the environment does not name is told apart from what lies in the way on disk.
    int unnamed = 0;
    QString why;
    const EnvironmentFolder runtime = environmentFolder("XDG_RUNTIME_DIR");
    if (runtime.path.isEmpty()) {
        problems << runtime.why;
        ++unnamed;
    } else if (!isPrivateFolder(runtime.path, &why)) {
        problems << why;
    } else if (const auto result = lockIn(runtime.path, &problems)) {
        return *result;
    }

    // The fallback folder is made only when it is needed.
    const EnvironmentFolder cache = xdgHome("XDG_CACHE_HOME", "/.cache");
    if (cache.path.isEmpty()) {
        problems << cache.why;
        ++unnamed;
    } else {
        const QByteArray own = cache.path + '/' + QFile::encodeName(name_);
        ::mkdir(cache.path.constData(), 0700);
        ::mkdir(own.constData(), 0700);
        if (!isPrivateFolder(own, &why))
            problems << why;
        else if (const auto result = lockIn(own, &problems))
            return *result;
    }
    const bool inTheWay = unnamed < problems.size();
    problem_ = QStringLiteral("Kojiban cannot tell whether it is already running, because ") +
               (inTheWay ? QStringLiteral("something is in the way of its lock file:\n")
                         : QStringLiteral("it does not know where to keep its lock file:\n")) +
               problems.join(QLatin1Char('\n')) +
               QStringLiteral("\nKojiban starts all the same. ") +
               (!inTheWay ? QStringLiteral("Start it from your desktop session, which names "
                                           "these folders, so that it can tell again.")
                : unnamed ? QStringLiteral("Remove what is in the way, or start it from your "
                                           "desktop session, so that it can tell again.")
                          : QStringLiteral("Remove what is in the way so that it can tell again."));
    return Result::Unavailable;
}

std::optional<InstanceLock::Result> RuntimeDirInstanceLock::lockIn(const QByteArray &folder,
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
            fd_ = fd;
            path_ = path;
            return Result::Acquired;
        }
        ::close(fd);
    }
    *problems << shown(path) + QStringLiteral(" keeps changing");
    return std::nullopt;
}

void RuntimeDirInstanceLock::release() {
    if (fd_ < 0)
        return;
    // Removed while still held, so that no copy can lock the old file after us.
    ::unlink(path_.constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

} // namespace kojiban
