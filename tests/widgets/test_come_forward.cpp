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
    if (ClosingScreen *nag = f.app->loadedClosingScreen()) {
        for (QLineEdit *field :
             {child<QLineEdit>(nag, "nameField"), child<QLineEdit>(nag, "emailField"),
              child<QLineEdit>(nag, "friendNameField"), child<QLineEdit>(nag, "friendEmailField")})
            state << field->objectName() + QStringLiteral(": ") + field->text();
        state << child<QPlainTextEdit>(nag, "messageField")->toPlainText();
    }
    state << QStringLiteral("reading in progress: %1").arg(f.app->readingFlow().inProgress());
    if (ResultWindow *result = f.app->loadedResultWindow())
        state << child<QLabel>(result, "englishNameLabel")->text();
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
    f.app->start();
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

        const UserActivation answer{31337, "startup-id"};
        f.fake.instanceChannel.comeForward(answer);
        QTRY_VERIFY(target->isActiveWindow());
        // The window in use is activated with the later start's time, once.
        QCOMPARE(f.fake.activation.activated.size(), 1);
        QCOMPARE(f.fake.activation.activated[0].first, target);
        QCOMPARE(f.fake.activation.activated[0].second, answer);
        f.fake.activation.activated.clear();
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
            AboutBox *about = f.app->loadedAbout();
            QVERIFY(about && QTest::qWaitForWindowActive(about));
            check(about);
            child<QPushButton>(about, "okButton")->click();
        });
        if (owner == f.app->loadedMainWindow())
            child<QAction>(f.app->mainWindow(), "aboutAction")->trigger();
        else
            child<QAction>(f.app->resultWindow(), "aboutAction")->trigger();
        QVERIFY(!f.app->loadedAbout());
    };

    switch (place) {
    case Place::MainIdle:
        QVERIFY(QTest::qWaitForWindowActive(&f.app->mainWindow()));
        check(&f.app->mainWindow());
        break;
    case Place::MainReading: {
        bool once = false;
        f.drivePause([&] { f.clickKanji(); },
                     [&] {
                         if (!once) {
                             once = true;
                             QVERIFY(QTest::qWaitForWindowActive(&f.app->mainWindow()));
                             check(&f.app->mainWindow());
                         }
                         f.fake.clock.advance(3s);
                     });
        // The reading went on to its end.
        QVERIFY(AppFixture::shown(f.app->loadedResultWindow()));
        break;
    }
    case Place::Result:
        f.read(0.0f);
        QVERIFY(QTest::qWaitForWindowActive(f.app->loadedResultWindow()));
        check(f.app->loadedResultWindow());
        break;
    case Place::ClosingScreen: {
        f.app->mainWindow().close();
        ClosingScreen *nag = f.app->loadedClosingScreen();
        QVERIFY(QTest::qWaitForWindowActive(nag));
        // One field filled in and left; the one the user is in holds what they typed, which
        // happens to read like its prompt: entering it again would empty it.
        child<QLineEdit>(nag, "emailField")->setFocus(Qt::MouseFocusReason);
        child<QLineEdit>(nag, "emailField")->setText(QStringLiteral("ann@example.org"));
        child<QLineEdit>(nag, "nameField")->setFocus(Qt::MouseFocusReason);
        AppFixture::settle(); // the prompt goes on the next turn of the event loop
        QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
        child<QLineEdit>(nag, "nameField")->setText(prompts::name);
        check(nag);
        QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), prompts::name);
        QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), prompts::friendName);
        break;
    }
    case Place::AboutOnMain:
        QVERIFY(QTest::qWaitForWindowActive(&f.app->mainWindow()));
        checkAbout(f.app->loadedMainWindow());
        break;
    case Place::AboutOnResult:
        f.read(0.0f);
        checkAbout(f.app->loadedResultWindow());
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
        QVERIFY(!f.app->loadedMainWindow());
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    };
    f.app->start();
    QVERIFY(asked);
    QVERIFY(AppFixture::shown(f.app->loadedMainWindow()));
}

QTEST_MAIN(ComeForwardTest)
#include "test_come_forward.moc"
