#include "app_fixture.h"

#include "closing/referral.h"
#include "links/reminder_date.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

// A later start asks the running copy to come forward: the window the user was on comes back,
// and nothing else changes.
class ComeForwardTest : public QObject {
    Q_OBJECT
private slots:
    void windowInUseComesBackAsItWas_data();
    void windowInUseComesBackAsItWas();
    void requestDuringTheReminderShowsNothingEarly();
};

namespace {

enum class Place { MainIdle, MainReading, Result, ClosingScreen, AboutOnMain, AboutOnResult };

// What the user could see or would lose: our windows, where the keyboard is in each, the
// closing screen's fields, the reading.
QStringList stateOf(AppFixture &f) {
    QStringList state;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("stranger") || !window->isVisible())
            continue;
        const QWidget *focus = window->focusWidget();
        state << window->objectName() + QStringLiteral(" shown, focus on ") +
                     (focus ? focus->objectName() : QStringLiteral("nothing"));
    }
    state.sort();
    if (frmNagScreen2 *nag = f.app->loadedNagScreen()) {
        for (QLineEdit *field :
             {nag->txtName, nag->txtEmail, nag->txtFriendName, nag->txtFriendEmail})
            state << field->objectName() + QStringLiteral(": ") + field->text();
        state << nag->txtMessage->toPlainText();
    }
    state << QStringLiteral("reading in progress: %1").arg(f.app->readingFlow().inProgress());
    if (frmDisplay *result = f.app->loadedDisplay())
        state << result->lblEnglishName->text();
    return state;
}

// The window and the windows it belongs to, owners first.
QList<QWidget *> withOwners(QWidget *window) {
    QList<QWidget *> chain;
    for (; window; window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        chain.prepend(window);
    return chain;
}

} // namespace

void ComeForwardTest::windowInUseComesBackAsItWas_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("minimised"); // else only behind another program's window
    QTest::newRow("main window, minimised") << Place::MainIdle << true;
    QTest::newRow("main window, behind another") << Place::MainIdle << false;
    QTest::newRow("main window during a reading, minimised") << Place::MainReading << true;
    QTest::newRow("result window, minimised") << Place::Result << true;
    QTest::newRow("closing screen, minimised") << Place::ClosingScreen << true;
    QTest::newRow("closing screen, behind another") << Place::ClosingScreen << false;
    QTest::newRow("About box on the main window, minimised") << Place::AboutOnMain << true;
    QTest::newRow("About box on the result window, minimised") << Place::AboutOnResult << true;
}

void ComeForwardTest::windowInUseComesBackAsItWas() {
    QFETCH(Place, place);
    QFETCH(bool, minimised);
    AppFixture f;
    f.app->StartApplication();
    QVERIFY(f.fake.instanceChannel.listening);
    // Another program's window, which the user went to.
    QWidget stranger;
    stranger.setObjectName(QStringLiteral("stranger"));
    stranger.resize(200, 100);

    bool checked = false;
    const auto check = [&](QWidget *target) {
        // Where the user was; with no window manager, a box shown is not given the keyboard.
        target->activateWindow();
        QTRY_VERIFY(target->isActiveWindow());
        const QWidget *focus = QApplication::focusWidget();
        stranger.show();
        stranger.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stranger));
        const QList<QWidget *> chain = withOwners(target);
        if (minimised) {
            for (QWidget *window : chain)
                window->showMinimized();
            QTRY_VERIFY(target->isMinimized());
        }
        const QStringList before = stateOf(f);

        f.fake.instanceChannel.comeForward();
        QTRY_VERIFY(target->isActiveWindow());
        for (QWidget *window : chain) {
            QVERIFY2(window->isVisible() && !window->isMinimized(),
                     qPrintable(window->objectName()));
        }
        QCOMPARE(QApplication::focusWidget(), focus);
        AppFixture::settle();
        QCOMPARE(stateOf(f), before);
        QVERIFY(f.fake.urls.opened.isEmpty());
        QVERIFY(f.fake.messages.shown.isEmpty());
        QVERIFY(f.fake.processExit.statuses.isEmpty());
        checked = true;
    };
    // The About box is modal: the request comes while it is open.
    const auto checkAbout = [&](QWidget *owner) {
        QTimer::singleShot(0, [&] {
            frmAbout *about = f.app->loadedAbout();
            QVERIFY(about && QTest::qWaitForWindowActive(about));
            check(about);
            about->cmdOK->click();
        });
        if (owner == f.app->loadedMain())
            f.app->main().help.mnuAbout->trigger();
        else
            f.app->display().help.mnuAbout->trigger();
        QVERIFY(!f.app->loadedAbout());
    };

    switch (place) {
    case Place::MainIdle:
        QVERIFY(QTest::qWaitForWindowActive(&f.app->main()));
        check(&f.app->main());
        break;
    case Place::MainReading: {
        bool once = false;
        f.drivePause([&] { f.clickKanji(); },
                     [&] {
                         if (!once) {
                             once = true;
                             QVERIFY(QTest::qWaitForWindowActive(&f.app->main()));
                             check(&f.app->main());
                         }
                         f.fake.clock.advance(3s);
                     });
        // The reading went on to its end.
        QVERIFY(AppFixture::shown(f.app->loadedDisplay()));
        break;
    }
    case Place::Result:
        f.read(0.0f);
        QVERIFY(QTest::qWaitForWindowActive(f.app->loadedDisplay()));
        check(f.app->loadedDisplay());
        break;
    case Place::ClosingScreen: {
        f.app->main().close();
        frmNagScreen2 *nag = f.app->loadedNagScreen();
        QVERIFY(QTest::qWaitForWindowActive(nag));
        // One field filled in and left; the one the user is in holds what they typed, which
        // happens to read like its prompt: entering it again would empty it.
        nag->txtEmail->setFocus(Qt::MouseFocusReason);
        nag->txtEmail->setText(QStringLiteral("ann@example.org"));
        nag->txtName->setFocus(Qt::MouseFocusReason);
        AppFixture::settle(); // the prompt goes on the next turn of the event loop
        QCOMPARE(nag->txtName->text(), QString());
        nag->txtName->setText(prompts::name);
        check(nag);
        QCOMPARE(nag->txtName->text(), prompts::name);
        QCOMPARE(nag->txtFriendName->text(), prompts::friendName);
        break;
    }
    case Place::AboutOnMain:
        QVERIFY(QTest::qWaitForWindowActive(&f.app->main()));
        checkAbout(f.app->loadedMain());
        break;
    case Place::AboutOnResult:
        f.read(0.0f);
        checkAbout(f.app->loadedDisplay());
        break;
    }
    QVERIFY(checked);
    // Asked again with the window already in front, it stays as it is.
    f.fake.instanceChannel.comeForward();
    f.fake.clock.advance(Application::attentionDelay);
    QVERIFY(f.fake.processExit.statuses.isEmpty());
}

// The channel opens before the update reminder asks its question, which is then the window in
// use; with no window of ours on the screen yet, a request shows none early.
void ComeForwardTest::requestDuringTheReminderShowsNothingEarly() {
    AppFixture f;
    f.fake.settings.values.insert(QStringLiteral("Settings/Duration"),
                                  formatReminderDate(f.fake.clock.now.addDays(-30)));
    bool asked = false;
    f.fake.messages.whileShown = [&] {
        asked = true;
        QVERIFY(f.fake.instanceChannel.listening);
        f.fake.instanceChannel.comeForward();
        AppFixture::settle();
        QVERIFY(!f.app->loadedMain());
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    };
    f.app->StartApplication();
    QVERIFY(asked);
    QVERIFY(AppFixture::shown(f.app->loadedMain()));
}

QTEST_MAIN(ComeForwardTest)
#include "test_come_forward.moc"
