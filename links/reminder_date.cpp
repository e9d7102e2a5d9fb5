#include "reminder_date.h"

#include <QTime>
#include <QTimeZone>

namespace kojiban {

namespace {

// Reads `count` ASCII digits at `pos`; -1 unless every one is a digit.
int digitsAt(const QString &text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "Z", "+hh", "+hhmm" or "+hh:mm" (or with "-"), as far as a zone can lie from UTC.
std::optional<int> offsetSeconds(const QString &zone) {
    if (zone == QLatin1String("Z"))
        return 0;
    if (zone.size() != 3 && zone.size() != 5 && zone.size() != 6)
        return std::nullopt;
    const QChar sign = zone.at(0);
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return std::nullopt;
    const int hours = digitsAt(zone, 1, 2);
    int minutes = 0;
    if (zone.size() == 5)
        minutes = digitsAt(zone, 3, 2);
    else if (zone.size() == 6)
        minutes = zone.at(3) == QLatin1Char(':') ? digitsAt(zone, 4, 2) : -1;
    if (hours < 0 || minutes < 0 || minutes > 59)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    if (seconds > 14 * 3600)
        return std::nullopt;
    return sign == QLatin1Char('-') ? -seconds : seconds;
}

} // namespace

QString formatReminderDate(const QDateTime &local) {
    // Only the wall-clock fields are written; the zone is the user's own.
    return local.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           local.time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QDateTime> parseReminderDate(const QString &text) {
    // A hand-written reader: Qt's own ISO parser also takes fractions, week dates and other
    // variants that nobody writes here.
    constexpr qsizetype dateLength = 10;     // yyyy-MM-dd
    constexpr qsizetype dateTimeLength = 19; // yyyy-MM-ddTHH:mm:ss
    if (text.size() != dateLength && text.size() < dateTimeLength)
        return std::nullopt;
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == dateLength)
        return QDateTime(date, QTime(0, 0));

    if (text.at(10) != QLatin1Char('T') || text.at(13) != QLatin1Char(':') ||
        text.at(16) != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const QDateTime wallClock(date, QTime(hour, minute, second));
    if (text.size() == dateTimeLength)
        return wallClock;

    // Written by hand with a zone: the same moment, on the user's own clock.
    const std::optional<int> offset = offsetSeconds(text.sliced(dateTimeLength));
    if (!offset)
        return std::nullopt;
    const QDateTime moment(date, wallClock.time(), QTimeZone(*offset));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime();
}

qint64 calendarDaysFromTo(const QDate &today, const QDate &stored) {
    return today.daysTo(stored);
}

bool reminderDue(qint64 days) {
    return days < -14 || days > 14;
}

} // namespace kojiban
