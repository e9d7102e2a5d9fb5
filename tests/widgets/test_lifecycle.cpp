/*
 * Follows the program from start to end through a fake environment. It covers refusing a second
 * copy, a normal start-up, a lock that cannot be taken, the draw that decides which banner is in
 * front, leaving the main window for the closing screen, and ending the process. Each test builds
 * its own AppFixture, sets the fakes' inputs before start(), and then reads back what the fakes
 * recorded. That record covers messages shown, exit statuses, random seeds and draws, settings
 * writes, channel and lock state, and the ordered events list.
 */
#include "app_fixture.h"

#include "links/page_catalogue.h"
#include "ui/link_label.h"

#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

class LifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void secondCopyIsRefusedBeforeAnythingElse_data();
    void secondCopyIsRefusedBeforeAnythingElse();
    void startUpSeedsRemindsAndShowsMainWindow();
    void lockInTheWayIsReportedAndStartUpGoesOn();
    void bannerInFrontFollowsTheDraw_data();
    void bannerInFrontFollowsTheDraw();
    void leavingMainWindowShowsClosingScreen_data();
    void leavingMainWindowShowsClosingScreen();
    void closingScreenEndsTheProgramOnce_data();
    void closingScreenEndsTheProgramOnce();
    void quitUnloadsHiddenMainWindowToo();
};

void LifecycleTest::secondCopyIsRefusedBeforeAnythingElse_data() {
    QTest::addColumn<bool>("reachable");
    QTest::newRow("running copy reached") << true;
    QTest::newRow("running copy not reached") << false;
}

void LifecycleTest::secondCopyIsRefusedBeforeAnythingElse() {
    QFETCH(bool, reachable);
    AppFixture f;
    // The lock reports another copy holding it; reachable decides whether the running copy answers
    // on the channel.
    f.fake.instanceLock.result = InstanceLock::Result::HeldByCopy;
    f.fake.instanceChannel.reachable = reachable;
    // Stays -1 if no box was ever shown. Otherwise it records how many requests had gone out while
    // the box was up, which must be 0.
    int askedWhileShown = -1;
    f.fake.messages.whileShown = [&] {
        askedWhileShown = f.fake.instanceChannel.asked;
        // The user's answer to the box.
        f.fake.activation.current = {4242, "startup-id_TIME4242"};
    };
    f.app->start();

    // The running copy is asked once the user has answered the box, and only then; and it has
    // its word back, and the window system has had time to pass the keyboard to it, before the
    // box goes.
    QCOMPARE(askedWhileShown, 0);
    QCOMPARE(f.fake.instanceChannel.asked, 1);
    // With a reachable copy, the request, its acknowledgement and the wait for the hand-over all
    // come before the box closes. An unreachable copy leaves only the closing.
    const QStringList order =
        reachable ? QStringList{"request sent", "acknowledged", "hand-over awaited", "box closed"}
                  : QStringList{"box closed"};
    QCOMPARE(f.fake.events, order);
    // The activation sent is the one set in whileShown when the user answered.
    QCOMPARE(f.fake.instanceChannel.sent, (UserActivation{4242, "startup-id_TIME4242"}));
    // A refused copy never opens a channel of its own.
    QVERIFY(!f.fake.instanceChannel.listening);

    QCOMPARE(f.fake.messages.shown.size(), 1);
    QCOMPARE(f.fake.messages.shown[0].kind, ScriptedMessageBoxes::Kind::Inform);
    QCOMPARE(f.fake.messages.shown[0].text, QStringLiteral("Application is already running"));
    QVERIFY(!f.fake.messages.shown[0].owner); // no window of ours to belong to
    QCOMPARE(f.fake.processExit.statuses, QList<int>{0});
    // Nothing past the refusal ran: no seeding, no draw, no settings written and no window loaded.
    QCOMPARE(f.fake.random.seeds, 0);
    QCOMPARE(f.fake.random.draws, 0);
    QCOMPARE(f.fake.settings.writes, 0);
    QVERIFY(!f.app->loadedMainWindow());
    QVERIFY(!f.app->loadedClosingScreen());
}

void LifecycleTest::startUpSeedsRemindsAndShowsMainWindow() {
    AppFixture f;
    f.app->start();

    QCOMPARE(f.fake.random.seeds, 1);
    QCOMPARE(f.fake.random.draws, 1); // the banner choice only
    // The reminder date has been written to the settings.
    QVERIFY(!f.fake.settings.values.value(QStringLiteral("Settings/Duration")).isEmpty());
    QVERIFY(f.fake.messages.shown.isEmpty());
    QVERIFY(AppFixture::shown(f.app->loadedMainWindow()));
    QVERIFY(!f.app->loadedClosingScreen());
    QVERIFY(!f.app->loadedResultWindow());
    QVERIFY(f.fake.processExit.statuses.isEmpty());
    // A copy that holds the lock listens for later starts and has asked no one.
    QVERIFY(f.fake.instanceChannel.listening);
    QCOMPARE(f.fake.instanceChannel.asked, 0);
}

void LifecycleTest::lockInTheWayIsReportedAndStartUpGoesOn() {
    AppFixture f;
    f.fake.instanceLock.result = InstanceLock::Result::Unavailable;
    f.app->start();

    QCOMPARE(f.fake.messages.shown.size(), 1);
    QCOMPARE(f.fake.messages.shown[0].kind, ScriptedMessageBoxes::Kind::Inform);
    // The box shows the lock's own problem text, and start-up still seeds and shows the main
    // window.
    QCOMPARE(f.fake.messages.shown[0].text, f.fake.instanceLock.problem());
    QCOMPARE(f.fake.random.seeds, 1);
    QVERIFY(AppFixture::shown(f.app->loadedMainWindow()));
    QVERIFY(f.fake.processExit.statuses.isEmpty());
    // Without the lock, the channel's place might be another copy's.
    QVERIFY(!f.fake.instanceChannel.listening);
}

// Each row's value equals floor(7 × r) + 1; for example, 0.34 × 7 = 2.38 gives 3 and 0.75 × 7 =
// 5.25 gives 6. The last row takes the largest float below 1 to reach the top value, 7. Values 1,
// 3 and 5 put the co-branding banner in front, and the others put the fully branded one in front.
void LifecycleTest::bannerInFrontFollowsTheDraw_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("coBrandInFront");
    QTest::newRow("0 gives 1") << 0.0f << 1 << true;
    QTest::newRow("0.25 gives 2") << 0.25f << 2 << false;
    QTest::newRow("0.34 gives 3") << 0.34f << 3 << true;
    QTest::newRow("0.5 gives 4") << 0.5f << 4 << false;
    QTest::newRow("0.7 gives 5") << 0.7f << 5 << true;
    QTest::newRow("0.75 gives 6") << 0.75f << 6 << false;
    QTest::newRow("below 1 gives 7") << std::nextafter(1.0f, 0.0f) << 7 << false;
}

void LifecycleTest::bannerInFrontFollowsTheDraw() {
    QFETCH(float, r);
    QFETCH(int, value);
    QFETCH(bool, coBrandInFront);
    AppFixture f;
    // The banner choice is the only draw at start-up, so this one value decides it.
    f.fake.random.values = {r};
    f.app->start();
    QCOMPARE(f.app->coBrandNumber(), value);

    // Only the banner in front can be seen, and a click on the banner area opens its page.
    MainWindow &main = f.app->mainWindow();
    LinkLabel *front = coBrandInFront ? child<LinkLabel>(main, "coBrandBanner")
                                      : child<LinkLabel>(main, "fullBrandBanner");
    // childAt finds the topmost child under the front banner's centre, so it equals front only if
    // that banner is stacked above the other.
    QWidget *hit = child<QFrame>(main, "bannerPanel")->childAt(front->geometry().center());
    QCOMPARE(hit, front);
    QTest::mouseClick(hit, Qt::LeftButton);
    QCOMPARE(f.fake.urls.opened,
             QList<QUrl>{pageUrl(coBrandInFront ? Page::CoBrand : Page::FullyBranded)});
}

void LifecycleTest::leavingMainWindowShowsClosingScreen_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("File Exit") << false;
    QTest::newRow("close box") << true;
}

// File Exit and the close box must lead to the same result: the main window unloaded and the
// closing screen up.
void LifecycleTest::leavingMainWindowShowsClosingScreen() {
    QFETCH(bool, byCloseBox);
    AppFixture f;
    f.app->start();
    if (byCloseBox)
        f.app->mainWindow().close();
    else
        child<QAction>(f.app->mainWindow(), "exitAction")->trigger();
    AppFixture::settle();

    QVERIFY(!f.app->loadedMainWindow());
    ClosingScreen *nag = f.app->loadedClosingScreen();
    QVERIFY(AppFixture::shown(nag));
    // The closing screen stays above other windows and, as loaded, does not take activation
    // itself.
    QVERIFY(nag->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(nag->testAttribute(Qt::WA_ShowWithoutActivating));
    // Loading it does not take the keyboard; the user leaving hands it over, to Exit.
    QVERIFY(QTest::qWaitForWindowActive(nag));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(nag, "exitButton"));
    QVERIFY(f.fake.processExit.statuses.isEmpty());
}

namespace {

// The ways out tested are the Exit button, the window's close box, Enter or Space on the Exit
// button focused at first show, and the Alt+X access key.
enum class LeaveBy { ExitButton, CloseBox, EnterAtFirst, SpaceAtFirst, AltX };

} // namespace

void LifecycleTest::closingScreenEndsTheProgramOnce_data() {
    QTest::addColumn<LeaveBy>("how");
    QTest::addColumn<bool>("quitAgain"); // a later quit finds the program ended
    QTest::newRow("Exit button") << LeaveBy::ExitButton << false;
    QTest::newRow("close box") << LeaveBy::CloseBox << false;
    QTest::newRow("Enter at first show") << LeaveBy::EnterAtFirst << false;
    QTest::newRow("Space at first show") << LeaveBy::SpaceAtFirst << false;
    QTest::newRow("Alt+X") << LeaveBy::AltX << false;
    QTest::newRow("Exit button, then quit again") << LeaveBy::ExitButton << true;
}

void LifecycleTest::closingScreenEndsTheProgramOnce() {
    QFETCH(LeaveBy, how);
    QFETCH(bool, quitAgain);
    AppFixture f;
    f.app->start();
    f.app->mainWindow().close();
    ClosingScreen *nag = f.app->loadedClosingScreen();
    // Activated by hand, since loading the screen does not take the keyboard; this also puts focus
    // on Exit for the key rows.
    nag->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(nag));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(nag, "exitButton"));

    switch (how) {
    case LeaveBy::ExitButton:
        QTest::mouseClick(child<QPushButton>(nag, "exitButton"), Qt::LeftButton);
        break;
    case LeaveBy::CloseBox:
        nag->close();
        break;
    case LeaveBy::EnterAtFirst:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case LeaveBy::SpaceAtFirst:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        break;
    case LeaveBy::AltX:
        QTest::keyClick(nag, Qt::Key_X, Qt::AltModifier);
        break;
    // Fails for any LeaveBy value not handled above.
    default:
        QFAIL("no such way out");
    }

    // The closing screen's unload step re-enters the quit; the process still ends exactly once.
    // (An access key presses its button a moment later.)
    QTRY_COMPARE(f.fake.processExit.statuses, QList<int>{0});
    // A second quit after the end must add no second exit status.
    if (quitAgain) {
        f.app->quit();
        QCOMPARE(f.fake.processExit.statuses, QList<int>{0});
    }
    QVERIFY(!f.fake.instanceLock.held); // the next start finds no lock of ours
    // Closed before the lock went: a copy that starts next opens its own channel undisturbed.
    QVERIFY(!f.fake.instanceChannel.listening);
    QVERIFY(f.fake.instanceChannel.closedWithLockHeld);
    QVERIFY(!f.app->loadedClosingScreen());
    QVERIFY(!f.app->loadedMainWindow());
    AppFixture::settle();
    // After settling, no top-level widget may still be visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

// The result window's Exit unloads it and shows the closing screen, while the main window stays
// loaded but hidden. quit must then unload that hidden main window as well as the closing screen,
// and end the process once.
void LifecycleTest::quitUnloadsHiddenMainWindowToo() {
    AppFixture f;
    f.app->start();
    f.read(0.0f);
    QVERIFY(f.app->loadedResultWindow());
    QTest::mouseClick(child<QPushButton>(f.app->loadedResultWindow(), "exitButton"),
                      Qt::LeftButton);
    AppFixture::settle();
    QVERIFY(!f.app->loadedResultWindow());
    QVERIFY(f.app->loadedMainWindow() && !f.app->loadedMainWindow()->isVisible());
    QVERIFY(AppFixture::shown(f.app->loadedClosingScreen()));

    f.app->quit();
    QCOMPARE(f.fake.processExit.statuses, QList<int>{0});
    QVERIFY(!f.app->loadedMainWindow());
    QVERIFY(!f.app->loadedClosingScreen());
}

QTEST_MAIN(LifecycleTest)
#include "test_lifecycle.moc"
