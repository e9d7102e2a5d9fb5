/*
 * Checks the reminder-date helpers against each other. formatReminderDate must write a local
 * moment as yyyy-MM-ddTHH:mm:ss, and parseReminderDate must read back that form, a bare date, or a
 * date-time with a zone, which it turns into local time; it must refuse everything else.
 * calendarDaysFromTo and reminderDue must turn the dates of two moments into a signed day count
 * and a yes-or-no. Each *_data slot feeds its namesake row by row, and the fuzz slot requires that
 * any text the reader accepts writes back consistently.
 */
#include "links/reminder_date.h"

#include <QTest>
#include <QTimeZone>

#include <random>

using namespace kojiban;

// Each slot is run by QTest in declaration order; the *_data slots only build tables for the slot
// of the same name.
class TestReminderDate : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void parse_data();
    void parse();
    void malformedTextNeverCrashesOrMisreads();
    void days_data();
    void days();
};

// Milliseconds are cut, not rounded: 09:05:07.999 must come out as 09:05:07. Midnight still writes
// its T00:00:00 part, so every written entry is 19 characters long.
void TestReminderDate::format_data() {
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QString>("expected");

    QTest::newRow("evening") << QDateTime(QDate(2026, 12, 12), QTime(23, 58, 10))
                             << "2026-12-12T23:58:10";
    QTest::newRow("midnight keeps its time")
        << QDateTime(QDate(2026, 1, 2), QTime(0, 0)) << "2026-01-02T00:00:00";
    QTest::newRow("milliseconds dropped")
        << QDateTime(QDate(2026, 7, 4), QTime(9, 5, 7, 999)) << "2026-07-04T09:05:07";
}

void TestReminderDate::format() {
    QFETCH(QDateTime, local);
    QFETCH(QString, expected);
    // Compares the whole text, so any change of separator, padding or field order fails here.
    QCOMPARE(formatReminderDate(local), expected);
}

void TestReminderDate::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QDateTime>("expected");

    // An invalid QDateTime used only as filler for rows expected to be unreadable; parse() never
    // looks at `expected` when `readable` is false.
    const QDateTime none;
    QTest::newRow("date and time")
        << "2026-12-12T23:58:10" << true << QDateTime(QDate(2026, 12, 12), QTime(23, 58, 10));
    // A bare date is read as midnight of that day.
    QTest::newRow("date only") << "2026-12-12" << true
                               << QDateTime(QDate(2026, 12, 12), QTime(0, 0));
    QTest::newRow("leap day") << "2024-02-29T00:00:00" << true
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("last second of a day")
        << "2026-12-31T23:59:59" << true << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));

    // From here on, rows marked false must be refused: blanks, regional layouts, a space for the
    // T, missing seconds and fractions are all rejected.
    QTest::newRow("empty") << "" << false << none;
    QTest::newRow("blank") << " " << false << none;
    QTest::newRow("regional short date") << "12/12/26" << false << none;
    QTest::newRow("regional date and time") << "12/12/2026 23:58:10" << false << none;
    QTest::newRow("words") << "soon" << false << none;
    QTest::newRow("space instead of T") << "2026-12-12 23:58:10" << false << none;
    QTest::newRow("no seconds") << "2026-12-12T23:58" << false << none;
    QTest::newRow("fraction") << "2026-12-12T23:58:10.5" << false << none;
    // A zone written by hand: the same moment on the local clock, whatever zone the test is in.
    auto at = [](int day, int hour, int offsetMinutes) {
        // Builds the moment in a fixed-offset zone, then converts it to the test machine's local
        // time. For example, at(1, 23, -330) is 23:00 at UTC-05:30, which is 04:30 on 2 November
        // in UTC, so the expected local date can differ from the written one.
        return QDateTime(QDate(2026, 11, day), QTime(hour, 0), QTimeZone(offsetMinutes * 60))
            .toLocalTime();
    };
    QTest::newRow("zone Z") << "2026-11-01T10:00:00Z" << true << at(1, 10, 0);
    QTest::newRow("offset +hh:mm") << "2026-11-01T10:00:00+02:00" << true << at(1, 10, 120);
    QTest::newRow("offset -hhmm, another day in UTC")
        << "2026-11-01T23:00:00-0530" << true << at(1, 23, -330);
    // +14 hours is the widest offset these rows accept; one minute more, in the next row, must
    // fail.
    QTest::newRow("offset +hh") << "2026-11-01T01:00:00+14" << true << at(1, 1, 14 * 60);
    QTest::newRow("offset beyond 14 hours") << "2026-11-01T10:00:00+14:01" << false << none;
    QTest::newRow("offset minute 60") << "2026-11-01T10:00:00+01:60" << false << none;
    QTest::newRow("offset without sign") << "2026-11-01T10:00:00 02:00" << false << none;
    QTest::newRow("offset one digit") << "2026-11-01T10:00:00+2" << false << none;
    // Only an upper-case Z names UTC, and a zone is only accepted after a full date-time with
    // whole seconds.
    QTest::newRow("lower-case z") << "2026-11-01T10:00:00z" << false << none;
    QTest::newRow("zone on a bare date") << "2026-11-01Z" << false << none;
    QTest::newRow("zone after a fraction") << "2026-11-01T10:00:00.5Z" << false << none;
    QTest::newRow("leading blank") << " 2026-12-12" << false << none;
    QTest::newRow("trailing blank") << "2026-12-12T23:58:10 " << false << none;
    // Each part is range-checked against the calendar and the clock, not only its digit count; 29
    // February passes only in a leap year.
    QTest::newRow("month 13") << "2026-13-01" << false << none;
    QTest::newRow("day 0") << "2026-12-00" << false << none;
    QTest::newRow("no leap day") << "2026-02-29" << false << none;
    QTest::newRow("year 0") << "0000-01-01" << false << none;
    QTest::newRow("hour 24") << "2026-12-12T24:00:00" << false << none;
    QTest::newRow("minute 60") << "2026-12-12T23:60:00" << false << none;
    QTest::newRow("leap second") << "2026-12-31T23:59:60" << false << none;
    QTest::newRow("sign in a number") << "2026-+1-12" << false << none;
    QTest::newRow("other separators") << "2026/12/12" << false << none;
    // Digits from other scripts are refused even though they are numeric characters; only ASCII 0
    // to 9 count.
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("\u0662\u0660\u0662\u0666-12-12") << false << none;
    QTest::newRow("full-width digits")
        << QStringLiteral("\uff12\uff10\uff12\uff16-12-12") << false << none;
    // Ten characters, the length of a bare date, but the last one is a NUL instead of a digit.
    QTest::newRow("NUL inside") << QString::fromLatin1("2026-12-1\0", 10) << false << none;
}

void TestReminderDate::parse() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QDateTime, expected);

    // An empty optional means the text was refused; no exception or invalid date is expected
    // instead.
    const std::optional<QDateTime> parsed = parseReminderDate(text);
    QCOMPARE(parsed.has_value(), readable);
    if (readable) {
        // Only the date and the time of day are compared, not the whole QDateTime, so a result
        // with a different time spec still passes when its wall-clock reading matches.
        QCOMPARE(parsed->date(), expected.date());
        QCOMPARE(parsed->time(), expected.time());
    }
}

// Even rounds apply one to three random edits to a valid entry: replace, insert, remove or cut
// off. Odd rounds build up to 24 characters from the alphabet. Each accepted text is then checked
// by its length.
void TestReminderDate::malformedTextNeverCrashesOrMisreads() {
    // Mutations of a good entry and random texts: whatever is accepted must write back as the
    // very text it was read from.
    std::mt19937 engine(20261212);
    // A valid full entry that the mutation rounds start from.
    const QString good = QStringLiteral("2026-12-12T23:58:10");
    // Digits, separators, zone letters, a NUL, a lone surrogate, digits from other scripts and a
    // byte-order mark, the characters most likely to confuse a reader.
    const QList<QChar> alphabet{
        u'0', u'1', u'9', u'-',     u':',          u'T',          u' ',          u'/',
        u'.', u'+', u'Z', QChar(0), QChar(0xd800), QChar(0x0663), QChar(0xff13), QChar(0xfeff)};
    // Covers every index of the alphabet, whatever its size.
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        if (round % 2 == 0) {
            text = good;
            // Edits cycle 1, 3, 2 over the even rounds: round 0 gives 1, round 2 gives 3, round 4
            // gives 2, round 6 gives 1 again.
            const int edits = 1 + round % 3;
            for (int e = 0; e < edits; ++e) {
                // `at` may equal the text's length. An insert there appends, a replace is skipped,
                // remove removes nothing and truncate keeps the whole text.
                const int at = std::uniform_int_distribution<int>(0, int(text.size()))(engine);
                switch (std::uniform_int_distribution<int>(0, 3)(engine)) {
                case 0:
                    if (at < text.size())
                        text[at] = alphabet.at(pick(engine));
                    break;
                case 1:
                    text.insert(at, alphabet.at(pick(engine)));
                    break;
                case 2:
                    text.remove(at, 1);
                    break;
                default:
                    text.truncate(at);
                    break;
                }
            }
        } else {
            // Length 0 is possible, so the empty text is tried as well.
            const int length = std::uniform_int_distribution<int>(0, 24)(engine);
            for (int i = 0; i < length; ++i)
                text.append(alphabet.at(pick(engine)));
        }

        // Refused texts need no further check; the point is that none of them crashes the reader.
        const std::optional<QDateTime> parsed = parseReminderDate(text);
        if (!parsed)
            continue;
        ++accepted;
        const QString written = formatReminderDate(*parsed);
        // A 10-character text that was accepted must be a bare date, so its written form gains
        // midnight; for example, 2026-12-13 writes as 2026-12-13T00:00:00. A 19-character one must
        // write back unchanged. Any other accepted length carries a zone and is compared by moment
        // with Qt's ISO reader.
        if (text.size() == 10)
            QCOMPARE(written, text + QStringLiteral("T00:00:00"));
        else if (text.size() == 19)
            QCOMPARE(written, text);
        else // with a zone: the moment Qt's own reader sees in it
            QCOMPARE(*parsed, QDateTime::fromString(text, Qt::ISODate));
    }
    // Some mutations (a digit for a digit) stay valid; make sure the check above ran.
    QVERIFY(accepted > 0);
}

// The boundary lies between 14 and 15 days in either direction. The count is signed, negative when
// the stored date lies before today, and a stored date 15 days ahead (a clock set back) is due as
// well.
void TestReminderDate::days_data() {
    QTest::addColumn<QDateTime>("stored");
    QTest::addColumn<QDateTime>("today");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<bool>("due");

    // A fixed noon, so each row's distance comes from addDays alone.
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0));
    QTest::newRow("same day") << noon << noon << qint64(0) << false;
    QTest::newRow("14 days before") << noon.addDays(-14) << noon << qint64(-14) << false;
    QTest::newRow("15 days before") << noon.addDays(-15) << noon << qint64(-15) << true;
    QTest::newRow("14 days after") << noon.addDays(14) << noon << qint64(14) << false;
    QTest::newRow("15 days after, clock set back")
        << noon.addDays(15) << noon << qint64(15) << true;
    // Midnights crossed count, not hours: just over 14 days of time is still 15 days.
    QTest::newRow("23:59 then 00:01 fifteen days on")
        << QDateTime(QDate(2026, 11, 28), QTime(23, 59))
        << QDateTime(QDate(2026, 12, 13), QTime(0, 1)) << qint64(-15) << true;
    // Almost 15 days of time, but only 14 midnights.
    QTest::newRow("00:01 then 23:59 fourteen days on")
        << QDateTime(QDate(2026, 11, 29), QTime(0, 1))
        << QDateTime(QDate(2026, 12, 13), QTime(23, 59)) << qint64(-14) << false;
    // From 31 December 2027 to 1 March 2028 is 1 day to 1 January, 31 days of January and 29 days
    // of February (2028 is a leap year): 1 + 31 + 29 = 61 days back.
    QTest::newRow("over a new year and a leap day")
        << QDateTime(QDate(2027, 12, 31), QTime(8, 0)) << QDateTime(QDate(2028, 3, 1), QTime(8, 0))
        << qint64(-61) << true;
}

void TestReminderDate::days() {
    QFETCH(QDateTime, stored);
    QFETCH(QDateTime, today);
    QFETCH(qint64, days);
    QFETCH(bool, due);

    // The stored moment is written and read back first, so the count comes from what a real entry
    // would give.
    const auto parsed = parseReminderDate(formatReminderDate(stored));
    QVERIFY(parsed);
    // Only dates enter the count, and `today` comes first: the result is stored minus today, so
    // past entries give negative numbers.
    const qint64 counted = calendarDaysFromTo(today.date(), parsed->date());
    QCOMPARE(counted, days);
    // reminderDue gets only the count, so ±15 and −61 must all be due while 0 and ±14 must not.
    QCOMPARE(reminderDue(counted), due);
}

// No QApplication is made, since nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestReminderDate)
#include "test_reminder_date.moc"
