#include "app_fixture.h"

#include "closing/appeal.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "ui/identity.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

using namespace kojiban;
using namespace kojiban::test;

class ClosingScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadStepChoosesAnAppeal_data();
    void loadStepChoosesAnAppeal();
    void firstUseToHideNeverReachesTheScreen();
    void fieldsFollowTheirPromptsAsFocusMoves();
    void activationIsNeitherEnteringNorLeaving();
    void keysRightAfterEnteringGoIntoTheEmptiedField();
    void everyTextFitsItsPlace_data();
    void everyTextFitsItsPlace();
    void spaceInAnEmailFieldIsRefused();
    void referralButtonLeavesTheFocusedFieldFirst();
    void referralHandsOverWhatWasTyped();

private:
    frmNagScreen2 *shownScreen();
    std::unique_ptr<AppFixture> f;
};

void ClosingScreenTest::init() {
    f = std::make_unique<AppFixture>();
    f->fake.random.values = {0.5f};
    f->app->StartApplication();
}

void ClosingScreenTest::cleanup() {
    f.reset();
}

frmNagScreen2 *ClosingScreenTest::shownScreen() {
    f->app->main().close();
    frmNagScreen2 *nag = f->app->loadedNagScreen();
    nag->activateWindow();
    if (!QTest::qWaitForWindowActive(nag))
        return nullptr;
    return nag;
}

void ClosingScreenTest::loadStepChoosesAnAppeal_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("k");
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("just below 0.25") << std::nextafter(0.25f, 0.0f) << 0;
    QTest::newRow("0.25") << 0.25f << 1;
    QTest::newRow("0.5") << 0.5f << 2;
    QTest::newRow("0.75") << 0.75f << 3;
    QTest::newRow("largest below 1") << std::nextafter(1.0f, 0.0f) << 3;
}

void ClosingScreenTest::loadStepChoosesAnAppeal() {
    QFETCH(float, r);
    QFETCH(int, k);
    f->fake.random.values = {r};
    const int seedsBefore = f->fake.random.seeds;
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    QCOMPARE(f->fake.random.seeds, seedsBefore + 1); // reseeded before the draw
    QCOMPARE(nag->Label2->text(), appealText(k));
    QCOMPARE(nag->windowTitle(), QStringLiteral(KOJIBAN_TITLE));
    QCOMPARE(nag->lblNagScreen2Caption->text(), QStringLiteral(KOJIBAN_TITLE));
    QCOMPARE(nag->picNagscreen2Icon->pixmap().size(), QSize(32, 32));
    QVERIFY(!nag->windowIcon().isNull());
    QCOMPARE(nag->Label3->text(), otherSoftwaresText());
}

void ClosingScreenTest::firstUseToHideNeverReachesTheScreen() {
    f->app->hideNagScreen();
    frmNagScreen2 *nag = f->app->loadedNagScreen();
    QVERIFY(nag);
    QVERIFY(!nag->windowHandle()); // never shown, not even for a moment
    QCOMPARE(nag->windowTitle(), QStringLiteral(KOJIBAN_TITLE)); // but loaded all the same
    f->app->showNagScreen();
    QVERIFY(nag->isVisible());
    QCOMPARE(f->app->loadedNagScreen(), nag);
}

void ClosingScreenTest::fieldsFollowTheirPromptsAsFocusMoves() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    // The whole Tab order is walked in test_accessibility; here, what entering and leaving do.
    nag->txtName->setFocus(Qt::TabFocusReason);
    AppFixture::settle(); // the prompt goes on the next turn of the event loop
    QCOMPARE(nag->txtName->text(), QString());
    QTest::keyClick(nag->txtName, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != nag->txtName);
    QCOMPARE(nag->txtName->text(), prompts::name);
    // Entering the hidden field leaves its text with the line break in place.
    nag->txtMessage->setFocus(Qt::TabFocusReason);
    QCOMPARE(nag->messageText(), initialMessageText());

    nag->txtFriendName->setFocus(Qt::TabFocusReason);
    nag->txtFriendName->setText(QStringLiteral("   "));
    nag->txtEmail->setFocus(Qt::TabFocusReason);
    QCOMPARE(nag->txtFriendName->text(), prompts::friendName);
    AppFixture::settle();
    QCOMPARE(nag->txtEmail->text(), QString());
    nag->txtName->setFocus(Qt::MouseFocusReason);
    nag->txtName->setText(QStringLiteral("  your name "));
    nag->txtEmail->setFocus(Qt::TabFocusReason);
    nag->txtName->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(nag->txtName->text(),
             QStringLiteral("  your name ")); // another case is not the prompt
}

void ClosingScreenTest::activationIsNeitherEnteringNorLeaving() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    auto focus = [](QWidget *field, QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(field, &event);
        AppFixture::settle();
    };
    // A first click into the screen before it is active: Qt reports an activation.
    focus(nag->txtName, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCOMPARE(nag->txtName->text(), QString());
    // Away to another program and back: the blank field keeps waiting for the name.
    focus(nag->txtName, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCOMPARE(nag->txtName->text(), QString());
    nag->txtName->setText(QStringLiteral("Your Name"));
    focus(nag->txtName, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCOMPARE(nag->txtName->text(), QStringLiteral("Your Name")); // not entered again
    focus(nag->txtName, QEvent::FocusOut, Qt::TabFocusReason);
    focus(nag->txtName, QEvent::FocusIn, Qt::TabFocusReason);
    QCOMPARE(nag->txtName->text(), QString());
}

void ClosingScreenTest::keysRightAfterEnteringGoIntoTheEmptiedField() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    // Typed before the event loop turns, as a quick typist or a paste with Ctrl+V may do.
    nag->txtName->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(nag->txtName, QStringLiteral("Ann"));
    QCOMPARE(nag->txtName->text(), QStringLiteral("Ann"));
    nag->txtEmail->setFocus(Qt::TabFocusReason);
    QTest::keyClick(nag->txtEmail, Qt::Key_Space); // refused, and the prompt is gone all the same
    QCOMPARE(nag->txtEmail->text(), QString());
    // Passed through at once: entered and left, the prompt is back.
    nag->txtFriendEmail->setFocus(Qt::TabFocusReason);
    nag->txtFriendName->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(nag->txtFriendEmail->text(), prompts::friendEmail);
    QCOMPARE(nag->txtFriendName->text(), QString());
    QCOMPARE(nag->txtEmail->text(), prompts::email);
}

void ClosingScreenTest::everyTextFitsItsPlace_data() {
    QTest::addColumn<float>("r");
    for (int k = 0; k < 4; ++k)
        QTest::addRow("appeal %d", k) << (k + 0.5f) / 4;
}

void ClosingScreenTest::everyTextFitsItsPlace() {
    QFETCH(float, r);
    f->fake.random.values = {r};
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    for (QLabel *label : {nag->Label2, static_cast<QLabel *>(nag->Label3)}) {
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= label->height(), qPrintable(label->objectName()));
    }
    QVERIFY(nag->lblGoToHome->geometry().right() < nag->Frame6->width());
    QVERIFY(nag->lblGoToHome->width() >= nag->lblGoToHome->sizeHint().width());
}

void ClosingScreenTest::spaceInAnEmailFieldIsRefused() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    for (QLineEdit *field : {nag->txtEmail, nag->txtFriendEmail}) {
        f->fake.messages.shown.clear();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("a b"));
        QCOMPARE(field->text(), QStringLiteral("ab"));
        QCOMPARE(f->fake.messages.shown.size(), 1);
        QCOMPARE(f->fake.messages.shown[0].kind, ScriptedMessageBoxes::Kind::Refuse);
        QCOMPARE(f->fake.messages.shown[0].text,
                 QStringLiteral("Email Address Cannot Contain Space"));
        QCOMPARE(f->fake.messages.shown[0].owner.data(), nag); // kept above the screen
        QCOMPARE(QApplication::focusWidget(), field);
        field->insert(QStringLiteral(" pasted")); // only typed keys are examined
        QCOMPARE(field->text(), QStringLiteral("ab pasted"));
    }
    f->fake.messages.shown.clear();
    nag->txtName->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(nag->txtName, QStringLiteral("Ann Lee"));
    QCOMPARE(nag->txtName->text(), QStringLiteral("Ann Lee"));
    QVERIFY(f->fake.messages.shown.isEmpty());
}

void ClosingScreenTest::referralButtonLeavesTheFocusedFieldFirst() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    nag->txtName->setText(QStringLiteral("Ann"));
    nag->txtEmail->setText(QStringLiteral("ann@example.org"));
    nag->txtFriendEmail->setText(QStringLiteral("bob@example.org"));
    nag->txtFriendName->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(nag->txtFriendName->text(), QString());
    QTest::keyClick(nag, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(f->fake.messages.shown.size(), 1);
    QCOMPARE(nag->txtFriendName->text(), prompts::friendName);
    QCOMPARE(f->fake.messages.shown[0].text, QStringLiteral("Please Enter Your Friend's Name"));
    QCOMPARE(f->fake.messages.shown[0].owner.data(), nag);
    QVERIFY(f->fake.urls.opened.isEmpty());
}

void ClosingScreenTest::referralHandsOverWhatWasTyped() {
    frmNagScreen2 *nag = shownScreen();
    QVERIFY(nag);
    nag->txtName->setText(QStringLiteral("Ann&taf5=x@y.z #1"));
    nag->txtEmail->setText(QStringLiteral("ann+1@example.org"));
    nag->txtFriendName->setText(QStringLiteral(" Zoë 日本 "));
    nag->txtFriendEmail->setText(QStringLiteral("zoe@example.org"));
    QTest::mouseClick(nag->cmdSubmit, Qt::LeftButton);
    QTest::mouseClick(nag->cmdSubmit, Qt::LeftButton);

    QVERIFY(f->fake.messages.shown.isEmpty());
    QCOMPARE(f->fake.urls.opened.size(), 2);
    QCOMPARE(f->fake.urls.opened[0], f->fake.urls.opened[1]);
    const QUrl url = f->fake.urls.opened[0];
    QCOMPARE(url.toString(QUrl::RemoveQuery), siteRootUrl() + QStringLiteral("/kojiban/ssd.php"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("page", QUrl::FullyDecoded),
             QStringLiteral("tuva-refer-a-friend"));
    QCOMPARE(query.queryItemValue("taf1", QUrl::FullyDecoded), QStringLiteral("Ann&taf5=x@y.z #1"));
    QCOMPARE(query.queryItemValue("taf2", QUrl::FullyDecoded), QStringLiteral("ann+1@example.org"));
    QCOMPARE(query.queryItemValue("taf3", QUrl::FullyDecoded), initialMessageText());
    QCOMPARE(query.queryItemValue("taf4", QUrl::FullyDecoded), QStringLiteral("Zoë 日本"));
    QCOMPARE(query.queryItemValue("taf5", QUrl::FullyDecoded), QStringLiteral("zoe@example.org"));
    QCOMPARE(query.queryItemValue("taf6", QUrl::FullyDecoded),
             siteRootUrl() + QStringLiteral("/kojiban/"));
    // Nothing on the screen changes after a hand-over.
    QCOMPARE(nag->txtFriendName->text(), QStringLiteral(" Zoë 日本 "));
    QVERIFY(nag->isVisible());
}

QTEST_MAIN(ClosingScreenTest)
#include "test_closing_screen.moc"
