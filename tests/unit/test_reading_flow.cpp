#include "doubles/doubles.h"
#include "oracle/kanji_table.h"
#include "oracle/reading_flow.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <utility>

using namespace kojiban;
using namespace std::chrono_literals;

namespace {

// What the user or the system does while a reading waits.
enum class Step { Wait1s, Wait2s, Wait3s, TimerFiresEarly, ClickAgain, Leave, OpenMenu, CloseMenu };

QString nameOf(Step step) {
    switch (step) {
    case Step::Wait1s:
        return QStringLiteral("wait 1 s");
    case Step::Wait2s:
        return QStringLiteral("wait 2 s");
    case Step::Wait3s:
        return QStringLiteral("wait 3 s");
    case Step::TimerFiresEarly:
        return QStringLiteral("timer fires early");
    case Step::ClickAgain:
        return QStringLiteral("click again");
    case Step::Leave:
        return QStringLiteral("leave");
    case Step::OpenMenu:
        return QStringLiteral("open menu");
    case Step::CloseMenu:
        return QStringLiteral("close menu");
    }
    return QStringLiteral("unknown step");
}

// Writes what the flow shows into the same log as the steps, so their order shows.
class RecordingWindows final : public ReadingWindows {
public:
    explicit RecordingWindows(QStringList &log)
        : log_(log) {}
    void showPleaseWait() override { log_ << QStringLiteral("please wait"); }
    void showReading(const KanjiStone &stone) override {
        log_ << QStringLiteral("reading %1").arg(stone.number);
        shown = &stone;
    }
    const KanjiStone *shown = nullptr;

private:
    QStringList &log_;
};

// Menus that open and close when the test says. Closing one while others stay open hands the
// wait on to them, as a submenu closing leaves its parent menu open.
class FakePopupMenus final : public PopupMenus {
public:
    bool callWhenClosed(QObject *context, std::function<void()> closed) override {
        if (open == 0)
            return false;
        watcher_ = {context, std::move(closed)};
        return true;
    }
    void closeOne() {
        --open;
        auto watcher = std::exchange(watcher_, {});
        if (watcher.context)
            watcher.closed();
    }
    int open = 0;

private:
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> closed;
    } watcher_;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class ReadingFlowTest : public QObject {
    Q_OBJECT
private slots:
    void pause_data();
    void pause();
};

void ReadingFlowTest::pause_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("expected");

    using enum Step;
    // 0.5 draws stone 26.
    QTest::newRow("three seconds")
        << QList{Wait3s} << QStringList{"please wait", "wait 3 s", "reading 26"};
    QTest::newRow("not at two seconds")
        << QList{Wait2s, Wait1s}
        << QStringList{"please wait", "wait 2 s", "wait 1 s", "reading 26"};
    QTest::newRow("a timer that fires early")
        << QList{Wait2s, TimerFiresEarly, Wait1s}
        << QStringList{"please wait", "wait 2 s", "timer fires early", "wait 1 s", "reading 26"};
    QTest::newRow("a second click is ignored")
        << QList{ClickAgain, Wait3s}
        << QStringList{"please wait", "click again", "second click", "wait 3 s", "reading 26"};
    QTest::newRow("leaving at once") << QList{Leave} << QStringList{"please wait", "leave"};
    QTest::newRow("leaving after two seconds")
        << QList{Wait2s, Leave} << QStringList{"please wait", "wait 2 s", "leave"};
    QTest::newRow("an open menu holds the end")
        << QList{OpenMenu, Wait3s, CloseMenu}
        << QStringList{"please wait", "open menu", "wait 3 s", "close menu", "reading 26"};
    QTest::newRow("a menu closed before the end")
        << QList{OpenMenu, CloseMenu, Wait3s}
        << QStringList{"please wait", "open menu", "close menu", "wait 3 s", "reading 26"};
    QTest::newRow("a submenu closing leaves its menu holding the end")
        << QList{OpenMenu, OpenMenu, Wait3s, CloseMenu, CloseMenu}
        << QStringList{"please wait", "open menu",  "open menu", "wait 3 s",
                       "close menu",  "close menu", "reading 26"};
    QTest::newRow("leaving while a menu holds the end")
        << QList{OpenMenu, Wait3s, Leave}
        << QStringList{"please wait", "open menu", "wait 3 s", "leave"};
}

void ReadingFlowTest::pause() {
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, expected);

    test::FakeClock clock;
    test::ScriptedRandom random;
    random.values = {0.5f};
    QStringList log;
    RecordingWindows windows(log);
    FakePopupMenus menus;
    ReadingFlow flow(windows, random, clock, menus);
    QVERIFY(!flow.lastStone());

    // One step on each turn of the event loop while the reading waits; a reading still waiting
    // after the last step is logged and dropped, so that a fault ends the test instead of hanging.
    qsizetype next = 0;
    int clicksQueued = 0;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        if (!flow.inProgress() || clicksQueued > 0)
            return;
        if (next == steps.size()) {
            log << QStringLiteral("still waiting");
            flow.abandon();
            return;
        }
        const Step step = steps.at(next++);
        log << nameOf(step);
        switch (step) {
        case Step::Wait1s:
            clock.advance(1s);
            break;
        case Step::Wait2s:
            clock.advance(2s);
            break;
        case Step::Wait3s:
            clock.advance(3s);
            break;
        case Step::TimerFiresEarly:
            clock.fireEarly();
            break;
        case Step::ClickAgain:
            // Queued as a real click is: this timer does not fire again inside its own slot.
            ++clicksQueued;
            QMetaObject::invokeMethod(
                &driver,
                [&] {
                    --clicksQueued;
                    log << QStringLiteral("second click");
                    flow.drawStone();
                },
                Qt::QueuedConnection);
            break;
        case Step::Leave:
            flow.abandon();
            break;
        case Step::OpenMenu:
            ++menus.open;
            break;
        case Step::CloseMenu:
            menus.closeOne();
            break;
        }
    });
    driver.start(0);
    flow.drawStone();
    driver.stop();
    QVERIFY(!flow.inProgress());

    // Nothing comes later, whether from the clock or from a menu closing.
    while (menus.open > 0)
        menus.closeOne();
    clock.advance(1h);
    clock.fireEarly();
    QCoreApplication::processEvents();

    QCOMPARE(log, expected);
    const bool readingShown = expected.last().startsWith(QStringLiteral("reading"));
    QCOMPARE(random.draws, readingShown ? 1 : 0);
    QCOMPARE(windows.shown, flow.lastStone());
    QCOMPARE(windows.shown != nullptr, readingShown);
}

QTEST_GUILESS_MAIN(ReadingFlowTest)
#include "test_reading_flow.moc"
