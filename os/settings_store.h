#pragma once

#include <QString>

namespace kojiban {

// What the store holds under a key: missing, one plain text, or something to leave alone (a
// value that is not one plain text, or a file that is not ours).
struct StoredEntry {
    enum class State {
        Missing, // no such key in that section
        Text,    // one plain text
        Foreign, // present, but a list, a typed value or a form this reader does not know
    };
    State state = State::Missing;
    QString text;
    bool operator==(const StoredEntry &) const = default;
};

// The per-user store of the program's one persistent value.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual StoredEntry read(const QString &section, const QString &key) = 0;
    // True only when the value has reached the store.
    virtual bool write(const QString &section, const QString &key, const QString &value) = 0;
};

} // namespace kojiban
