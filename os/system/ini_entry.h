#pragma once

#include "os/settings_store.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kojiban {

// One entry of the INI text that QSettings writes, read and replaced in place, so that a file
// written by QSettings stays readable and everything else in it survives a write.
using IniEntry = StoredEntry;

// The entry as QSettings would find it: the last one of that key in any block of that section.
IniEntry findIniEntry(const QByteArray &ini, const QString &section, const QString &key);

// The text with the entry set to `value` (added if missing) and nothing else changed; nothing
// when the value cannot be written in a form that reads back unchanged.
std::optional<QByteArray> setIniEntry(const QByteArray &ini, const QString &section,
                                      const QString &key, const QString &value);

} // namespace kojiban
