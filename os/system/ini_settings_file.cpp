#include "ini_settings_file.h"

#include "ini_entry.h"
#include "paths.h"
#include "xdg_home.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kojiban {

namespace {

struct FileBytes {
    enum class State { Absent, Read, NotOurs };
    State state = State::NotOurs;
    QByteArray bytes;
};

// Opening does not wait on a FIFO, a device or a socket, and the read stops one byte past the
// limit, whatever size the file claims.
FileBytes readRegularFile(const QByteArray &path, qint64 limit) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? FileBytes::State::Absent : FileBytes::State::NotOurs, {}};
    FileBytes result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QByteArray bytes(limit + 1, Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    got = -1;
                break;
            }
            got += n;
        }
        if (got >= 0 && got <= limit) {
            bytes.truncate(got);
            result = {FileBytes::State::Read, bytes};
        }
    }
    ::close(fd);
    return result;
}

// QSettings takes almost anything for INI text; a file that is not text was not written by us.
bool isText(const QByteArray &bytes) {
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

// The current content of our file: empty when there is none yet, nothing when the path holds
// something that is not ours.
std::optional<QByteArray> ourContent(const QByteArray &path) {
    if (path.isEmpty())
        return std::nullopt;
    const FileBytes file = readRegularFile(path, IniSettingsFile::sizeLimit);
    if (file.state == FileBytes::State::Absent)
        return QByteArray();
    if (file.state == FileBytes::State::Read && isText(file.bytes))
        return file.bytes;
    return std::nullopt;
}

// Each missing folder on the way, as QDir::mkpath would make them.
bool makeFolders(const QByteArray &folder) {
    for (qsizetype slash = folder.indexOf('/', 1); slash > 0;
         slash = folder.indexOf('/', slash + 1))
        ::mkdir(folder.left(slash).constData(), 0777);
    ::mkdir(folder.constData(), 0777);
    struct stat info {};
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An append-only or immutable folder takes a new file but never lets go of it: a new file
// there could be neither renamed over ours nor removed again.
bool keepsEveryName(const QByteArray &folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A new file beside the old one, complete and on disk before it is renamed over it, so that
// the old file stays whole whatever fails; what fails takes its new file with it.
bool replaceFile(const QByteArray &path, const QByteArray &bytes) {
    if (keepsEveryName(folderOf(path)))
        return false;
    struct stat old {};
    const bool replacing = ::stat(path.constData(), &old) == 0;
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + '.';
        for (int i = 0; i < 6; ++i)
            temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The old file's permissions stay with the new one.
    bool done = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
                ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done;
    done = done && ::rename(temporary.constData(), path.constData()) == 0;
    if (!done)
        ::unlink(temporary.constData());
    return done;
}

} // namespace

IniSettingsFile::IniSettingsFile(QString applicationName)
    : applicationName_(std::move(applicationName)) {}

QByteArray IniSettingsFile::path() const {
    const QByteArray home = xdgHome("XDG_CONFIG_HOME", "/.config").path;
    if (home.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(applicationName_);
    return home + '/' + name + '/' + name + ".conf";
}

QString IniSettingsFile::fileName() const {
    return QFile::decodeName(path());
}

StoredEntry IniSettingsFile::read(const QString &section, const QString &key) {
    const std::optional<QByteArray> content = ourContent(path());
    if (!content)
        return {StoredEntry::State::Foreign, {}};
    return findIniEntry(*content, section, key);
}

bool IniSettingsFile::write(const QString &section, const QString &key, const QString &value) {
    const QByteArray file = path();
    const std::optional<QByteArray> content = ourContent(file);
    if (!content)
        return false;
    const std::optional<QByteArray> edited = setIniEntry(*content, section, key, value);
    if (!edited)
        return false;
    if (!makeFolders(folderOf(file)))
        return false;
    // A symbolic link to our file is followed, so that the link stays.
    struct stat info {};
    if (::lstat(file.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char *target = ::realpath(file.constData(), nullptr);
        if (!target)
            return false;
        const QByteArray resolved(target);
        std::free(target);
        return replaceFile(resolved, *edited);
    }
    return replaceFile(file, *edited);
}

} // namespace kojiban
