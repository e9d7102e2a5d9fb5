#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kojiban {

// The stored form of the reminder date: local wall-clock time, ISO 8601, seconds, no zone,
// e.g. "2026-12-12T23:58:10". The same in every locale, so a change of regional settings cannot
// make it unreadable.
QString formatReminderDate(const QDateTime &local);

// Reads back "yyyy-MM-ddTHH:mm:ss" or a bare "yyyy-MM-dd", as local time; a time written with a
// zone ("Z", "+02:00", "-0500", "+01") is that moment on the local clock. Anything else gives
// nothing.
std::optional<QDateTime> parseReminderDate(const QString &text);

// Calendar days from today to the stored day; negative when the stored day is in the past.
qint64 calendarDaysFromTo(const QDate &today, const QDate &stored);

// True once more than fourteen days lie between the two days, either way.
bool reminderDue(qint64 days);

} // namespace kojiban
