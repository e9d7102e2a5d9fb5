#include "settings_store.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace kojiban {

namespace {

QString fullKey(const QString &section, const QString &key) {
    return section + QLatin1Char('/') + key;
}

// QSettings reads almost anything as an INI file; a file that is not text was not written by us
// and must not be replaced by a rewrite.
bool looksLikeText(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 limit = 64 * 1024;
    if (file.size() > limit)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

} // namespace

QtSettingsStore::QtSettingsStore(QString applicationName)
    : applicationName_(std::move(applicationName)) {}

QString QtSettingsStore::fileName() const {
    // Where QSettings keeps a user's native settings on this system; known before QSettings
    // reads the file, so that a huge or foreign file is never parsed at all.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + applicationName_ + QLatin1Char('/') + applicationName_ +
           QLatin1String(".conf");
}

std::optional<QString> QtSettingsStore::read(const QString &section, const QString &key) {
    if (!looksLikeText(fileName()))
        return std::nullopt;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, applicationName_,
                       applicationName_);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    return settings.value(fullKey(section, key)).toString();
}

bool QtSettingsStore::write(const QString &section, const QString &key, const QString &value) {
    if (!looksLikeText(fileName()))
        return false;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, applicationName_,
                       applicationName_);
    if (settings.status() != QSettings::NoError || settings.fileName() != fileName())
        return false;
    settings.setValue(fullKey(section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace kojiban
