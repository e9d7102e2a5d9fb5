/*
 * Tests the screen the app loads when its main window closes. It checks which appeal a random draw
 * picks, and how fields swap between their prompts and empty text as focus moves. It also checks
 * that typed spaces are refused in email fields and what the referral hand-over sends. QtTest runs
 * init before each test function and each data row, so every case gets a fresh AppFixture. That
 * fixture's fakes record random draws and reseeds, message boxes and opened URLs. Tests reach the
 * screen through shownScreen and call AppFixture::settle where the screen defers work to the next
 * turn of the event loop.
 */
#include "app_fixture.h"

#include "closing/appeal.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "ui/identity.h"
#include "ui/labels.h"
#include "ui/link_label.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

using namespace kojiban;
using namespace kojiban::test;

// Each private slot is one test case; data slots with the _data suffix feed rows to the slot of
// the same name.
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
    // Returns null when the screen never becomes active, so each caller does QVERIFY(nag) and
    // fails cleanly instead of dereferencing null.
    ClosingScreen *shownScreen();
    // Owned here so cleanup can destroy the whole app between cases.
    std::unique_ptr<AppFixture> f;
};

void ClosingScreenTest::init() {
    f = std::make_unique<AppFixture>();
    // Gives the fake random source one fixed value, so the appeal is repeatable unless a test sets
    // its own value before the screen loads.
    f->fake.random.values = {0.5f};
    f->app->start();
}

void ClosingScreenTest::cleanup() {
    // Destroying the fixture ends the app, so no window, focus or recorded fake state carries into
    // the next case.
    f.reset();
}

ClosingScreen *ClosingScreenTest::shownScreen() {
    // The screen is fetched only after the main window closes, and the tests need it to be the
    // active window before they move focus inside it.
    f->app->mainWindow().close();
    ClosingScreen *nag = f->app->loadedClosingScreen();
    nag->activateWindow();
    if (!QTest::qWaitForWindowActive(nag))
        return nullptr;
    return nag;
}

// The rows pin the bucket edges, with expected k equal to floor(4r): 0.25 gives 1 while the float
// just below it gives 0, and the largest float below 1 still gives 3.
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
    // Set before shownScreen, so this value is the one drawn when the screen loads.
    f->fake.random.values = {r};
    const int seedsBefore = f->fake.random.seeds;
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    QCOMPARE(f->fake.random.seeds, seedsBefore + 1); // reseeded before the draw
    QCOMPARE(child<QLabel>(nag, "appealLabel")->text(), appealText(k));
    QCOMPARE(nag->windowTitle(), QStringLiteral(KOJIBAN_TITLE));
    QCOMPARE(child<QLabel>(nag, "titleLabel")->text(), QStringLiteral(KOJIBAN_TITLE));
    // The icon label is checked for a 32 by 32 pixmap, and the window icon separately.
    QCOMPARE(child<QLabel>(nag, "iconLabel")->pixmap().size(), QSize(32, 32));
    QVERIFY(!nag->windowIcon().isNull());
    QCOMPARE(child<Paragraph>(nag, "softwaresText")->text(), otherSoftwaresText());
}

void ClosingScreenTest::firstUseToHideNeverReachesTheScreen() {
    // Hiding before the screen was ever shown must still load it.
    f->app->hideClosingScreen();
    ClosingScreen *nag = f->app->loadedClosingScreen();
    QVERIFY(nag);
    // A widget gets a native window handle only once shown, so a null handle proves it never
    // appeared.
    QVERIFY(!nag->windowHandle()); // never shown, not even for a moment
    QCOMPARE(nag->windowTitle(), QStringLiteral(KOJIBAN_TITLE)); // but loaded all the same
    f->app->showClosingScreen();
    QVERIFY(nag->isVisible());
    // Showing later reuses the same loaded instance rather than building a new one.
    QCOMPARE(f->app->loadedClosingScreen(), nag);
}

void ClosingScreenTest::fieldsFollowTheirPromptsAsFocusMoves() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    // The whole Tab order is walked in test_accessibility; here, what entering and leaving do.
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::TabFocusReason);
    AppFixture::settle(); // the prompt goes on the next turn of the event loop
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
    // Leaving a blank field by Tab puts its prompt back.
    QTest::keyClick(child<QLineEdit>(nag, "nameField"), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != child<QLineEdit>(nag, "nameField"));
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), prompts::name);
    // Entering the hidden field leaves its text with the line break in place.
    child<QPlainTextEdit>(nag, "messageField")->setFocus(Qt::TabFocusReason);
    QCOMPARE(nag->messageText(), initialMessageText());

    child<QLineEdit>(nag, "friendNameField")->setFocus(Qt::TabFocusReason);
    // Whitespace-only text counts as blank, so leaving restores the prompt.
    child<QLineEdit>(nag, "friendNameField")->setText(QStringLiteral("   "));
    child<QLineEdit>(nag, "emailField")->setFocus(Qt::TabFocusReason);
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), prompts::friendName);
    AppFixture::settle();
    QCOMPARE(child<QLineEdit>(nag, "emailField")->text(), QString());
    // Text typed here differs from the prompt only in case and spaces; the later Tab entry must
    // leave it alone.
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::MouseFocusReason);
    child<QLineEdit>(nag, "nameField")->setText(QStringLiteral("  your name "));
    child<QLineEdit>(nag, "emailField")->setFocus(Qt::TabFocusReason);
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(),
             QStringLiteral("  your name ")); // another case is not the prompt
}

void ClosingScreenTest::activationIsNeitherEnteringNorLeaving() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    // Sends raw focus events straight to a field, bypassing setFocus, then settles so any deferred
    // prompt work would have run.
    auto focus = [](QWidget *field, QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(field, &event);
        AppFixture::settle();
    };
    // A first click into the screen before it is active: Qt reports an activation.
    focus(child<QLineEdit>(nag, "nameField"), QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
    // Away to another program and back: the blank field keeps waiting for the name.
    focus(child<QLineEdit>(nag, "nameField"), QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
    child<QLineEdit>(nag, "nameField")->setText(QStringLiteral("Your Name"));
    focus(child<QLineEdit>(nag, "nameField"), QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(),
             QStringLiteral("Your Name")); // not entered again
    // A real Tab leave and entry does clear the text, which shows that "Your Name" is treated as
    // the prompt, unlike the earlier variant with other case and spaces.
    focus(child<QLineEdit>(nag, "nameField"), QEvent::FocusOut, Qt::TabFocusReason);
    focus(child<QLineEdit>(nag, "nameField"), QEvent::FocusIn, Qt::TabFocusReason);
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
}

void ClosingScreenTest::keysRightAfterEnteringGoIntoTheEmptiedField() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    // Typed before the event loop turns, as a quick typist or a paste with Ctrl+V may do.
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::TabFocusReason);
    // No settle runs between entry and these keys, so the deferred emptying must not wipe what is
    // typed.
    QTest::keyClicks(child<QLineEdit>(nag, "nameField"), QStringLiteral("Ann"));
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QStringLiteral("Ann"));
    child<QLineEdit>(nag, "emailField")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QLineEdit>(nag, "emailField"),
                    Qt::Key_Space); // refused, and the prompt is gone all the same
    QCOMPARE(child<QLineEdit>(nag, "emailField")->text(), QString());
    // Passed through at once: entered and left, the prompt is back.
    child<QLineEdit>(nag, "friendEmailField")->setFocus(Qt::TabFocusReason);
    child<QLineEdit>(nag, "friendNameField")->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(child<QLineEdit>(nag, "friendEmailField")->text(), prompts::friendEmail);
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), QString());
    QCOMPARE(child<QLineEdit>(nag, "emailField")->text(), prompts::email);
}

void ClosingScreenTest::everyTextFitsItsPlace_data() {
    QTest::addColumn<float>("r");
    // Puts r at the middle of each quarter, giving 0.125, 0.375, 0.625 and 0.875, one row per
    // appeal.
    for (int k = 0; k < 4; ++k)
        QTest::addRow("appeal %d", k) << (k + 0.5f) / 4;
}

void ClosingScreenTest::everyTextFitsItsPlace() {
    QFETCH(float, r);
    f->fake.random.values = {r};
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    for (QLabel *label : {child<QLabel>(nag, "appealLabel"), child<QLabel>(nag, "softwaresText")}) {
        // Measures the wrapped height at the label's own width with room to spare; that height
        // must not exceed the label's height, or text would be cut.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= label->height(), qPrintable(label->objectName()));
    }
    // The link must end inside its group box and be no narrower than its size hint, so its text is
    // not clipped.
    QVERIFY(child<LinkLabel>(nag, "softwaresLink")->geometry().right() <
            child<QGroupBox>(nag, "softwaresBox")->width());
    QVERIFY(child<LinkLabel>(nag, "softwaresLink")->width() >=
            child<LinkLabel>(nag, "softwaresLink")->sizeHint().width());
}

void ClosingScreenTest::spaceInAnEmailFieldIsRefused() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    for (QLineEdit *field :
         {child<QLineEdit>(nag, "emailField"), child<QLineEdit>(nag, "friendEmailField")}) {
        // Cleared for each field so the single message counted belongs to that field.
        f->fake.messages.shown.clear();
        field->setFocus(Qt::TabFocusReason);
        // Of "a b", only the space is refused, leaving "ab" and one refusal message.
        QTest::keyClicks(field, QStringLiteral("a b"));
        QCOMPARE(field->text(), QStringLiteral("ab"));
        QCOMPARE(f->fake.messages.shown.size(), 1);
        QCOMPARE(f->fake.messages.shown[0].kind, ScriptedMessageBoxes::Kind::Refuse);
        QCOMPARE(f->fake.messages.shown[0].text,
                 QStringLiteral("Email Address Cannot Contain Space"));
        QCOMPARE(f->fake.messages.shown[0].owner.data(), nag); // kept above the screen
        // Focus stays in the field after the message, so typing can go on.
        QCOMPARE(QApplication::focusWidget(), field);
        field->insert(QStringLiteral(" pasted")); // only typed keys are examined
        QCOMPARE(field->text(), QStringLiteral("ab pasted"));
    }
    f->fake.messages.shown.clear();
    // The name field takes spaces without any message.
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(child<QLineEdit>(nag, "nameField"), QStringLiteral("Ann Lee"));
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QStringLiteral("Ann Lee"));
    QVERIFY(f->fake.messages.shown.isEmpty());
}

void ClosingScreenTest::referralButtonLeavesTheFocusedFieldFirst() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    child<QLineEdit>(nag, "nameField")->setText(QStringLiteral("Ann"));
    child<QLineEdit>(nag, "emailField")->setText(QStringLiteral("ann@example.org"));
    child<QLineEdit>(nag, "friendEmailField")->setText(QStringLiteral("bob@example.org"));
    // Enter the friend name field and let it empty, so it is focused and blank when the referral
    // starts.
    child<QLineEdit>(nag, "friendNameField")->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), QString());
    // Alt+N reaches the referral through the keyboard while the field still has focus.
    QTest::keyClick(nag, Qt::Key_N, Qt::AltModifier);
    // Polled, since the message can come after the event loop turns.
    QTRY_COMPARE(f->fake.messages.shown.size(), 1);
    // The field was left first, restoring its prompt; the referral then counts it as missing,
    // refuses, and opens no URL.
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), prompts::friendName);
    QCOMPARE(f->fake.messages.shown[0].text, QStringLiteral("Please Enter Your Friend's Name"));
    QCOMPARE(f->fake.messages.shown[0].owner.data(), nag);
    QVERIFY(f->fake.urls.opened.isEmpty());
}

void ClosingScreenTest::referralHandsOverWhatWasTyped() {
    ClosingScreen *nag = shownScreen();
    QVERIFY(nag);
    // Characters such as &, =, # and a fake taf5 pair check that values are escaped and cannot add
    // or override query items.
    child<QLineEdit>(nag, "nameField")->setText(QStringLiteral("Ann&taf5=x@y.z #1"));
    child<QLineEdit>(nag, "emailField")->setText(QStringLiteral("ann+1@example.org"));
    child<QLineEdit>(nag, "friendNameField")->setText(QStringLiteral(" Zoë 日本 "));
    child<QLineEdit>(nag, "friendEmailField")->setText(QStringLiteral("zoe@example.org"));
    // Two clicks must give two hand-overs of the same URL, with no dedupe or change between them.
    QTest::mouseClick(child<QPushButton>(nag, "referButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(nag, "referButton"), Qt::LeftButton);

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
    // The message field was never touched, so its initial text is sent.
    QCOMPARE(query.queryItemValue("taf3", QUrl::FullyDecoded), initialMessageText());
    // The friend name is sent trimmed, while the field itself keeps its spaces.
    QCOMPARE(query.queryItemValue("taf4", QUrl::FullyDecoded), QStringLiteral("Zoë 日本"));
    QCOMPARE(query.queryItemValue("taf5", QUrl::FullyDecoded), QStringLiteral("zoe@example.org"));
    QCOMPARE(query.queryItemValue("taf6", QUrl::FullyDecoded),
             siteRootUrl() + QStringLiteral("/kojiban/"));
    // Nothing on the screen changes after a hand-over.
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), QStringLiteral(" Zoë 日本 "));
    QVERIFY(nag->isVisible());
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(ClosingScreenTest)
#include "test_closing_screen.moc"
