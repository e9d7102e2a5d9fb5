// The update reminder's stored text, whatever it is. Input: one byte of circumstances (bit 0:
// the user answers Yes; bit 1: the store refuses writes; bits 2-7: today's date moved by that
// many days), then the stored text in UTF-8.

#include "doubles/doubles.h"
#include "links/reminder_date.h"
#include "links/update_reminder.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace kojiban;

namespace {

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_reminder: %s\n", what);
        std::abort();
    }
}

// The local day of a text in one of the forms the reminder reads: "yyyy-MM-dd" or
// "yyyy-MM-ddTHH:mm:ss", the latter perhaps with a zone ("Z", "+hh", "+hhmm", "+hh:mm", at most
// 14 hours from UTC), with a real date and time of day; nothing for any other text.
// Deliberately not the program's reader: ASCII digits only, the whole text.
std::optional<QDate> isoDay(const QString &text) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(T([0-9]{2}):([0-9]{2}):([0-9]{2})(Z|([+-])([0-9]{2})(:?([0-9]{2}))?)?)?")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4))
        return day;
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).toInt());
    if (!time.isValid())
        return std::nullopt;
    if (!match.hasCaptured(8))
        return day;
    if (match.captured(8) == QLatin1String("Z"))
        return QDateTime(day, time, QTimeZone(0)).toLocalTime().date();
    const int minutes = match.captured(12).isEmpty() ? 0 : match.captured(12).toInt();
    const int offset = (match.captured(10).toInt() * 60 + minutes) * 60;
    if (minutes > 59 || offset > 14 * 3600)
        return std::nullopt;
    const int signedOffset = match.captured(9) == QLatin1String("-") ? -offset : offset;
    return QDateTime(day, time, QTimeZone(signedOffset)).toLocalTime().date();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t circumstances = data[0];
    const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                             static_cast<qsizetype>(size - 1));
    const QString entry = QStringLiteral("Settings/Duration");

    test::MemorySettingsStore settings;
    settings.values.insert(entry, stored);
    settings.writable = (circumstances & 2) == 0;
    test::FakeClock clock;
    clock.now = QDateTime(QDate(2026, 12, 13).addDays(circumstances >> 2), QTime(9, 30, 15));
    test::ScriptedMessageBoxes messages;
    messages.answerYes = (circumstances & 1) != 0;
    test::RecordingUrlOpener urls;
    PageOpener help(urls);

    remindOfUpdate(settings, clock, messages, help);

    const QString after = settings.values.value(entry);
    const std::optional<QDate> day = isoDay(stored);
    // The entry is always present here; an empty one is a first run.
    if (stored.isEmpty()) {
        check(messages.shown.isEmpty(), "a question on a first run");
        check(settings.writes == (settings.writable ? 1 : 0), "a first run without its date");
        check(urls.opened.isEmpty(), "a page opened on a first run");
    } else if (!day) {
        check(messages.shown.isEmpty(), "a question about a text that is no date");
        check(settings.writes == 0 && after == stored, "a text that is no date was replaced");
        check(urls.opened.isEmpty(), "a page opened for a text that is no date");
        return 0;
    } else {
        const qint64 days = clock.now.date().daysTo(*day);
        const bool due = days < -14 || days > 14;
        const bool asked = messages.shown.size() == 1 &&
                           messages.shown.at(0).kind == test::ScriptedMessageBoxes::Kind::Ask &&
                           messages.shown.at(0).text == reminderQuestion;
        check(asked == due, "asked when not due, or not asked when due");
        check(messages.shown.size() <= 1, "asked more than once");
        const bool kept = due && settings.writable;
        check(settings.writes == (kept ? 1 : 0), "written without asking");
        check(urls.opened.size() == (kept && messages.answerYes ? 1 : 0),
              "the download page follows neither the answer nor the write");
        if (!urls.opened.isEmpty())
            check(urls.opened.at(0) == pageUrl(Page::DownloadWebPage), "not the download page");
        if (!kept)
            check(after == stored, "the stored date changed without a write");
    }
    if (settings.writes > 0) {
        // What is written must read back as today at the next start.
        check(isoDay(after) == clock.now.date(), "the date written does not read back as today");
        check(parseReminderDate(after).has_value(), "the program cannot read its own date");
    }
    return 0;
}
