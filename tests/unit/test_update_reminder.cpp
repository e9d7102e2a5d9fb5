/*
 * Runs remindOfUpdate once per table row against in-memory doubles: a counting store around a
 * memory settings store, a fake clock, scripted message boxes, and a URL opener that notes the
 * stored entry at the moment a page is opened. Each row gives what is stored (or that nothing is),
 * whether the store can be read or written, and the user's answer. It then expects whether the
 * question is asked, whether a write is tried and succeeds, and whether the download page opens.
 * The clock moves 90 seconds while the box is shown, so a date written before asking can be told
 * from one written after the answer.
 */
#include "links/reminder_date.h"
#include "links/update_reminder.h"

#include "doubles/doubles.h"

#include <QTest>

#include <optional>

using namespace kojiban;

namespace {

// The key under which the memory store's values map is expected to hold the reminder's date.
const QString entry = QStringLiteral("Settings/Duration");

// Notes what the store holds at the moment a page is handed to the browser.
class StoreWatchingUrlOpener final : public UrlOpener {
public:
    explicit StoreWatchingUrlOpener(test::MemorySettingsStore &store)
        : store_(store) {}
    void open(const QUrl &url) override {
        opened.append(url);
        // Reads the store at call time; value() gives an empty string if nothing is stored under
        // the entry yet.
        storedWhenOpened.append(store_.values.value(entry));
    }
    QList<QUrl> opened;
    QStringList storedWhenOpened;

private:
    test::MemorySettingsStore &store_;
};

// Counts every write the reminder attempts, including those the store refuses.
class CountingStore final : public SettingsStore {
public:
    // Reads pass straight through and are not counted.
    StoredEntry read(const QString &section, const QString &key) override {
        return inner.read(section, key);
    }
    bool write(const QString &section, const QString &key, const QString &value) override {
        // Counted before forwarding, so a write the inner store refuses still counts as an attempt
        // while inner's own write count stays put.
        ++attempts;
        return inner.write(section, key, value);
    }
    test::MemorySettingsStore inner;
    int attempts = 0;
};

// What the store holds and how the user answers; no `stored` value means no entry at all.
struct Given {
    // An empty string is an entry that exists but is blank; nullopt means no entry at all.
    std::optional<QString> stored;
    bool readable = true;
    bool writable = true;
    bool answerYes = false;
};

// All four outcomes default to false, so {} means the reminder stays silent and changes nothing.
struct Expected {
    bool asks = false;
    bool triesWrite = false;
    bool rewritten = false;
    bool opensPage = false;
};

} // namespace

class TestUpdateReminder : public QObject {
    Q_OBJECT

private slots:
    void reminder_data();
    void reminder();
};

void TestUpdateReminder::reminder_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Given>("given");
    QTest::addColumn<Expected>("expected");

    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0));
    // The stored text for a moment `days` away from the fixed noon that every row but one uses as
    // now.
    auto daysAway = [&](int days) { return formatReminderDate(noon.addDays(days)); };
    auto row = [&](const char *name, const Given &given, const Expected &expected) {
        QTest::newRow(name) << noon << given << expected;
    };
    // After the question the date is rewritten whatever the answer; only Yes also opens the page.
    const Expected asksAndStores{.asks = true, .triesWrite = true, .rewritten = true};
    const Expected asksAndOpens{
        .asks = true, .triesWrite = true, .rewritten = true, .opensPage = true};

    // With no entry, the reminder only stores the current time and asks nothing.
    row("first run", {}, {.triesWrite = true, .rewritten = true});
    // A blank entry is handled like a first run: no question, even though the answer would be Yes.
    row("entry emptied", {.stored = QStringLiteral(""), .answerYes = true},
        {.triesWrite = true, .rewritten = true});
    row("first run, write fails", {.stored = std::nullopt, .writable = false},
        {.triesWrite = true});
    // When the store cannot be read, nothing happens: even a date 30 days old leads to no question
    // and no write.
    row("store unreadable", {.stored = daysAway(-30), .readable = false, .answerYes = true}, {});
    // 14 days is one short of due, in the past and in the future alike.
    row("14 days ago", {.stored = daysAway(-14), .answerYes = true}, {});
    row("15 days ago, No", {.stored = daysAway(-15)}, asksAndStores);
    row("15 days ago, Yes", {.stored = daysAway(-15), .answerYes = true}, asksAndOpens);
    row("14 days ahead", {.stored = daysAway(14), .answerYes = true}, {});
    row("15 days ahead, clock set back", {.stored = daysAway(15), .answerYes = true}, asksAndOpens);
    // Only calendar days count: barely fourteen days of time, yet fifteen midnights.
    QTest::newRow("23:59 against 00:01 fifteen days later")
        << QDateTime(QDate(2026, 12, 13), QTime(0, 1))
        << Given{.stored = QStringLiteral("2026-11-28T23:59:00")} << asksAndStores;
    // A bare date counts from its day; 28 November is 15 calendar days before 13 December.
    row("date-only entry", {.stored = QStringLiteral("2026-11-28")}, asksAndStores);
    // Text that is not a date is left as it stands and never overwritten, whatever the answer
    // would be.
    row("not a date", {.stored = QStringLiteral("soon"), .answerYes = true}, {});
    row("regional format", {.stored = QStringLiteral("12/12/26"), .answerYes = true}, {});
    row("only blanks", {.stored = QStringLiteral("   "), .answerYes = true}, {});
    row("write fails after No", {.stored = daysAway(-15), .writable = false},
        {.asks = true, .triesWrite = true});
    // When storing the new date fails after Yes, the download page is not opened.
    row("write fails after Yes: no page",
        {.stored = daysAway(-15), .writable = false, .answerYes = true},
        {.asks = true, .triesWrite = true});
}

void TestUpdateReminder::reminder() {
    QFETCH(QDateTime, now);
    QFETCH(Given, given);
    QFETCH(Expected, expected);
    const bool hasEntry = given.stored.has_value();
    const QString stored = given.stored.value_or(QString());
    // The four expectations, unpacked in the order they are declared in Expected.
    const auto [asks, triesWrite, rewritten, opensPage] = expected;

    CountingStore store;
    // The reminder is given the counting wrapper; the checks look into the inner store through
    // `settings`.
    test::MemorySettingsStore &settings = store.inner;
    if (hasEntry)
        settings.values.insert(entry, stored);
    settings.readable = given.readable;
    settings.writable = given.writable;

    test::FakeClock clock;
    clock.now = now;
    const QDateTime started = now;
    // The user takes a while to answer; the stored date is the moment of the answer.
    const QDateTime answered = started.addSecs(90);
    test::ScriptedMessageBoxes messages;
    messages.answerYes = given.answerYes;
    // Runs while the scripted box is up, so the clock reads `answered` from then on.
    messages.whileShown = [&] { clock.now = answered; };

    StoreWatchingUrlOpener urls(settings);
    // Page requests go through PageOpener to the recording opener, so both the URL and what was
    // stored at that moment can be checked.
    PageOpener help(urls);

    remindOfUpdate(store, clock, messages, help);

    if (asks) {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.front().kind, test::ScriptedMessageBoxes::Kind::Ask);
        // The question is shown as an Ask box with this exact text, line break included.
        QCOMPARE(messages.shown.front().text,
                 QStringLiteral("There maybe an update to this software available\r"
                                "Do you want to check for an update?"));
    } else {
        QVERIFY(messages.shown.isEmpty());
    }

    // Exactly one write attempt or none; the reminder must not retry a refused write.
    QCOMPARE(store.attempts, triesWrite ? 1 : 0);
    QCOMPARE(settings.writes, rewritten ? 1 : 0);
    // A write after a question stores the answer time; a write without one (a first run) stores
    // the start time. An entry that was not rewritten must be unchanged or still absent.
    if (rewritten)
        QCOMPARE(settings.values.value(entry), formatReminderDate(asks ? answered : started));
    else if (hasEntry)
        QCOMPARE(settings.values.value(entry), stored);
    else
        QVERIFY(!settings.values.contains(entry));

    if (opensPage) {
        QCOMPARE(urls.opened.size(), 1);
        QCOMPARE(urls.opened.front(), pageUrl(Page::DownloadWebPage));
        // The new date was already stored when the page was handed over.
        QCOMPARE(urls.storedWhenOpened.front(), formatReminderDate(answered));
    } else {
        QVERIFY(urls.opened.isEmpty());
    }
}

// The doubles need no QApplication.
QTEST_APPLESS_MAIN(TestUpdateReminder)
#include "test_update_reminder.moc"
