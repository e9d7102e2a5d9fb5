#pragma once

#include "os/settings_store.h"

namespace kojiban {

// An INI file in the user's configuration folder, in the form QSettings reads and writes:
// $XDG_CONFIG_HOME/<name>/<name>.conf, or ~/.config/... when that variable is not an absolute
// path. Only a regular text file of modest size is read, and only such a file (or none) is
// replaced; the read never blocks and never takes more than that size. A write goes to a new
// file renamed over the old one, and a write that fails leaves nothing new behind.
class IniSettingsFile final : public SettingsStore {
public:
    explicit IniSettingsFile(QString applicationName);
    StoredEntry read(const QString &section, const QString &key) override;
    bool write(const QString &section, const QString &key, const QString &value) override;
    // The file's path as the file system's bytes; empty when there is no absolute place for it.
    QByteArray path() const;
    // The same, as text for people.
    QString fileName() const;

    static constexpr qint64 sizeLimit = 64 * 1024;

private:
    QString applicationName_;
};

} // namespace kojiban
