#include "settings_store.h"

#include "xdg_home.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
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
FileBytes readRegularFile(const QString &path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
std::optional<QByteArray> ourContent(const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    const FileBytes file = readRegularFile(path, QtSettingsStore::sizeLimit);
    if (file.state == FileBytes::State::Absent)
        return QByteArray();
    if (file.state == FileBytes::State::Read && isText(file.bytes))
        return file.bytes;
    return std::nullopt;
}

} // namespace

QtSettingsStore::QtSettingsStore(QString applicationName)
    : applicationName_(std::move(applicationName)) {}

QString QtSettingsStore::fileName() const {
    const QString home = xdgHome("XDG_CONFIG_HOME", QLatin1String("/.config"));
    if (home.isEmpty())
        return {};
    return home + QLatin1Char('/') + applicationName_ + QLatin1Char('/') + applicationName_ +
           QLatin1String(".conf");
}

StoredEntry QtSettingsStore::read(const QString &section, const QString &key) {
    const std::optional<QByteArray> content = ourContent(fileName());
    if (!content)
        return {StoredEntry::State::Foreign, {}};
    return findIniEntry(*content, section, key);
}

bool QtSettingsStore::write(const QString &section, const QString &key, const QString &value) {
    const QString path = fileName();
    const std::optional<QByteArray> content = ourContent(path);
    if (!content)
        return false;
    const std::optional<QByteArray> edited = setIniEntry(*content, section, key, value);
    if (!edited)
        return false;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // A new file beside the old one, renamed over it when complete; a symbolic link to our file
    // is followed, so the link stays.
    QSaveFile file(path);
    // Unbuffered, so that a failing write (a full disk, a size limit) shows here and the old
    // file is kept, rather than a short one renamed over it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Not committed, the new file is thrown away and the old one stays.
    if (file.write(*edited) != edited->size())
        return false;
    return file.commit();
}

} // namespace kojiban
