#pragma once

#include <QString>

#include <optional>

namespace kojiban {

// The per-user store of the program's one persistent value.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, an empty text when the key is missing, nothing when the store cannot be
    // read (so that a caller never overwrites a file it did not understand).
    virtual std::optional<QString> read(const QString &section, const QString &key) = 0;
    // True only when the value has reached the store.
    virtual bool write(const QString &section, const QString &key, const QString &value) = 0;
};

// QSettings in the native format, user scope, named after the program's file.
class QtSettingsStore final : public SettingsStore {
public:
    explicit QtSettingsStore(QString applicationName);
    std::optional<QString> read(const QString &section, const QString &key) override;
    bool write(const QString &section, const QString &key, const QString &value) override;
    QString fileName() const;

private:
    QString applicationName_;
};

} // namespace kojiban
