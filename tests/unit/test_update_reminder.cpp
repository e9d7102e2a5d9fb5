#include "links/reminder_date.h"
#include "links/update_reminder.h"

#include "doubles/doubles.h"

#include <QTest>

using namespace kojiban;

namespace {

const QString entry = QStringLiteral("Settings/Duration");
const QString downloadPage = QStringLiteral("download-web-page");

// Notes what the store holds at the moment a page is handed to the browser.
class StoreWatchingUrlOpener final : public UrlOpener {
public:
    explicit StoreWatchingUrlOpener(test::MemorySettingsStore &store)
        : store_(store) {}
    void open(const QUrl &url) override {
        opened.append(url);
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
    StoredEntry read(const QString &section, const QString &key) override {
        return inner.read(section, key);
    }
    bool write(const QString &section, const QString &key, const QString &value) override {
        ++attempts;
        return inner.write(section, key, value);
    }
    test::MemorySettingsStore inner;
    int attempts = 0;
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
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("triesWrite");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<bool>("opensPage");

    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0));
    auto daysAway = [&](int days) { return formatReminderDate(noon.addDays(days)); };
    auto row = [&](const char *name) -> QTestData & { return QTest::newRow(name) << noon; };

    // entry?, stored, readable, writable, answer Yes | asks, tries a write, rewritten, opens page
    row("first run") << false << "" << true << true << false << false << true << true << false;
    row("entry emptied") << true << "" << true << true << true << false << false << false << false;
    row("first run, write fails") << false << "" << true << false << false << false << true << false
                                  << false;
    row("store unreadable") << true << daysAway(-30) << false << true << true << false << false
                            << false << false;
    row("14 days ago") << true << daysAway(-14) << true << true << true << false << false << false
                       << false;
    row("15 days ago, No") << true << daysAway(-15) << true << true << false << true << true << true
                           << false;
    row("15 days ago, Yes") << true << daysAway(-15) << true << true << true << true << true << true
                            << true;
    row("14 days ahead") << true << daysAway(14) << true << true << true << false << false << false
                         << false;
    row("15 days ahead, clock set back")
        << true << daysAway(15) << true << true << true << true << true << true << true;
    // Only calendar days count: barely fourteen days of time, yet fifteen midnights.
    QTest::newRow("23:59 against 00:01 fifteen days later")
        << QDateTime(QDate(2026, 12, 13), QTime(0, 1)) << true
        << QStringLiteral("2026-11-28T23:59:00") << true << true << false << true << true << true
        << false;
    row("date-only entry") << true << QStringLiteral("2026-11-28") << true << true << false << true
                           << true << true << false;
    row("not a date") << true << QStringLiteral("soon") << true << true << true << false << false
                      << false << false;
    row("regional format") << true << QStringLiteral("12/12/26") << true << true << true << false
                           << false << false << false;
    row("only blanks") << true << QStringLiteral("   ") << true << true << true << false << false
                       << false << false;
    row("write fails after No") << true << daysAway(-15) << true << false << false << true << true
                                << false << false;
    row("write fails after Yes: no page")
        << true << daysAway(-15) << true << false << true << true << true << false << false;
}

void TestUpdateReminder::reminder() {
    QFETCH(QDateTime, now);
    QFETCH(bool, hasEntry);
    QFETCH(QString, stored);
    QFETCH(bool, readable);
    QFETCH(bool, writable);
    QFETCH(bool, answerYes);
    QFETCH(bool, asks);
    QFETCH(bool, triesWrite);
    QFETCH(bool, rewritten);
    QFETCH(bool, opensPage);

    CountingStore store;
    test::MemorySettingsStore &settings = store.inner;
    if (hasEntry)
        settings.values.insert(entry, stored);
    settings.readable = readable;
    settings.writable = writable;

    test::FakeClock clock;
    clock.now = now;
    const QDateTime started = now;
    // The user takes a while to answer; the stored date is the moment of the answer.
    const QDateTime answered = started.addSecs(90);
    test::ScriptedMessageBoxes messages;
    messages.answerYes = answerYes;
    messages.whileShown = [&] { clock.now = answered; };

    StoreWatchingUrlOpener urls(settings);
    modHelp help(urls);

    UpdateReminder(store, clock, messages, help);

    if (asks) {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.front().kind, test::ScriptedMessageBoxes::Kind::Ask);
        QCOMPARE(messages.shown.front().text,
                 QStringLiteral("There maybe an update to this software available\r"
                                "Do you want to check for an update?"));
    } else {
        QVERIFY(messages.shown.isEmpty());
    }

    QCOMPARE(store.attempts, triesWrite ? 1 : 0);
    QCOMPARE(settings.writes, rewritten ? 1 : 0);
    if (rewritten)
        QCOMPARE(settings.values.value(entry), formatReminderDate(asks ? answered : started));
    else if (hasEntry)
        QCOMPARE(settings.values.value(entry), stored);
    else
        QVERIFY(!settings.values.contains(entry));

    if (opensPage) {
        QCOMPARE(urls.opened.size(), 1);
        QCOMPARE(urls.opened.front(), pageUrl(Page::DownloadWebPage));
        QVERIFY(urls.opened.front().toString().endsWith(downloadPage));
        // The new date was already stored when the page was handed over.
        QCOMPARE(urls.storedWhenOpened.front(), formatReminderDate(answered));
    } else {
        QVERIFY(urls.opened.isEmpty());
    }
}

QTEST_APPLESS_MAIN(TestUpdateReminder)
#include "test_update_reminder.moc"
