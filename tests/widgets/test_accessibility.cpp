/*
 * Checks what assistive technology meets in the program's windows, running on AppFixture's test
 * doubles. init gives each test a freshly started application and cleanup drops it, and the
 * fixture fails the test for any window left open. Roles, names, descriptions, text and press
 * actions are read through QAccessible interfaces. Simulated keys and clicks then check the Tab
 * order, the focus and which pages the fake URL opener receives. Readings run on the fake clock.
 * Modal boxes are examined from a zero-delay timer that fires inside their own event loop and
 * closes them with reject().
 */
#include "app_fixture.h"

#include "closing/appeal.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "links/site.h"
#include "oracle/kanji_table.h"
#include "ui/identity.h"
#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/panel.h"
#include "ui/picture_box.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

// What a screen reader finds: roles, names and press actions, and what the keyboard reaches.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Makes a fresh fixture, queues one random value and starts the application.
    void init();
    void cleanup();
    void pressableControls_data();
    void pressableControls();
    void windowsAreAnnouncedWithTheirTitles();
    void menusAreNamed_data();
    void menusAreNamed();
    void theReadingIsSaidWithBack_data();
    void theClosingScreenReadsItsAppealOnArrival();
    void decorationIsNotAnnounced();
    void messageBoxButtonRowIsPassedOver();
    void theReadingIsSaidWithBack();
    void referralFieldsKeepTheirNames();
    void aFieldsTextIsOneRunAndCanBeEdited();
    void enteringAFieldIsAnnouncedBeforeItsPromptGoes();
    void linksAnswerEnterAndSpaceAfterTheOtherControls_data();
    void linksAnswerEnterAndSpaceAfterTheOtherControls();
    void onlyPlainPressKeysAndWholeClicksPress_data();
    void onlyPlainPressKeysAndWholeClicksPress();
    void aboutBoxLinksComeAfterOkAndTheIconStaysOut();
    void theFocusWaitsOnThePanelDuringThePause();

private:
    // Finds a named control in the main, result or closing window by the test's short names
    // "main", "display" and "nag"; any other window name, or a missing control, gives null.
    QWidget *control(const QString &window, const QString &name);
    void activate(QWidget *window);
    // Recreated for every test so no window or fake state carries over from one test to the next.
    std::unique_ptr<AppFixture> f;
};

namespace {

QAccessibleInterface *accessible(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QStringList actionsOf(QWidget *widget) {
    QAccessibleActionInterface *actions = accessible(widget)->actionInterface();
    // A control with no action interface yields an empty list rather than a null dereference of
    // the actions.
    return actions ? actions->actionNames() : QStringList{};
}

// The names of the shown objects below `iface` (itself excluded) that have `role`, in tree order.
QStringList namesBelow(QAccessibleInterface *iface, QAccessible::Role role) {
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // An invisible child is skipped together with everything below it, so hidden texts never
        // appear in the result.
        if (!child || child->state().invisible)
            continue;
        if (child->role() == role)
            names << child->text(QAccessible::Name);
        // Descends into every visible child, whether or not its own role matched.
        names << namesBelow(child, role);
    }
    return names;
}

// Every object below `iface` with its role, as "objectName role".
QStringList rolesBelow(QAccessibleInterface *iface) {
    QStringList roles;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // Unlike namesBelow, invisible objects are kept, so hidden decorations still report their
        // role.
        if (!child)
            continue;
        // The role is written as its enum number; callers build the strings they look for in the
        // same form.
        roles << child->object()->objectName() + QLatin1Char(' ') + QString::number(child->role());
        roles << rolesBelow(child);
    }
    return roles;
}

} // namespace

void AccessibilityTest::init() {
    f = std::make_unique<AppFixture>();
    f->fake.random.values = {0.5f};
    // The queued 0.5 is there before start() runs.
    f->app->start();
}

void AccessibilityTest::cleanup() {
    f.reset();
}

QWidget *AccessibilityTest::control(const QString &window, const QString &name) {
    QWidget *form = nullptr;
    if (window == QLatin1String("main"))
        form = &f->app->mainWindow();
    else if (window == QLatin1String("display"))
        form = &f->app->resultWindow();
    else if (window == QLatin1String("nag"))
        form = &f->app->closingScreen();
    // Searches the whole subtree of the chosen window, not only its direct children.
    return form ? form->findChild<QWidget *>(name) : nullptr;
}

void AccessibilityTest::activate(QWidget *window) {
    window->show();
    window->activateWindow();
    // Fails unless the window becomes active; the focus and key checks that follow need an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void AccessibilityTest::pressableControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    // Any other value is a Page; pressing the control must open that page's URL.
    QTest::addColumn<int>("page"); // -1: pressing starts a reading
    // Links are reached with Tab only: clicking one leaves the focus where it was.
    QTest::addColumn<int>("focusPolicy");
    // Only the kanji picture and the visit box are buttons; every other pressable control here is
    // a link.
    QTest::newRow("kanji picture") << "main"
                                   << "kanjiPicture" << int(QAccessible::Button)
                                   << "Draw a Kanji stone" << -1 << int(Qt::StrongFocus);
    QTest::newRow("forum line") << "main"
                                << "forumBanner" << int(QAccessible::Link) << forumBannerCaption()
                                << int(Page::HomePage) << int(Qt::TabFocus);
    QTest::newRow("banner") << "main"
                            << "fullBrandBanner" << int(QAccessible::Link) << fullBrandCaption()
                            << int(Page::FullyBranded) << int(Qt::TabFocus);
    QTest::newRow("result window's forum line")
        << "display"
        << "forumBanner" << int(QAccessible::Link) << forumBannerCaption() << int(Page::HomePage)
        << int(Qt::TabFocus);
    QTest::newRow("result window's banner")
        << "display"
        << "fullBrandBanner" << int(QAccessible::Link) << fullBrandCaption()
        << int(Page::FullyBranded) << int(Qt::TabFocus);
    QTest::newRow("visit box") << "nag"
                               << "visitButton" << int(QAccessible::Button)
                               << "Click Here To Visit " KOJIBAN_PUBLISHER_SITE_NAME " Now"
                               << int(Page::HomePage) << int(Qt::StrongFocus);
    QTest::newRow("other softwares")
        << "nag"
        << "softwaresLink" << int(QAccessible::Link) << "Click Here To Visit Velmora Softwares"
        << int(Page::Softwares) << int(Qt::TabFocus);
}

void AccessibilityTest::pressableControls() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    QFETCH(int, page);
    QFETCH(int, focusPolicy);
    QWidget *widget = control(window, name);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    QVERIFY(!iface->state().checkable); // the visit box is not a box to tick
    QCOMPARE(int(widget->focusPolicy()), focusPolicy);
    // Exactly one action, press, is offered.
    QCOMPARE(actionsOf(widget), QStringList{QAccessibleActionInterface::pressAction()});
    // Orca would read a key binding as the control's shortcut, after its name.
    QCOMPARE(
        iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{});

    // The kanji starts a reading rather than opening a page. A zero-interval timer moves the fake
    // clock 3 s on every event-loop turn while the reading is in progress, and the result window
    // must end up shown.
    if (page < 0) {
        // The reading's pause runs on the test clock, moved on as soon as it waits.
        f->fake.random.values.push_back(0.01f);
        QTimer driver;
        connect(&driver, &QTimer::timeout, [this] {
            if (f->app->readingFlow().inProgress())
                f->fake.clock.advance(3s);
        });
        driver.start(0);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The first settle lets the press run its pause to the end; the second, after the timer
        // stops, clears what it left queued.
        AppFixture::settle();
        driver.stop();
        AppFixture::settle();
        QVERIFY(AppFixture::shown(f->app->loadedResultWindow()));
        return;
    }
    // A click, then a screen reader's press: opened twice, and the visit box never stays down.
    const QList<std::function<void()>> presses = {
        [&] { QTest::mouseClick(widget, Qt::LeftButton); },
        [&] { iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }};
    // `press` counts 1 then 2, so after the click one copy of the page's URL is expected and after
    // the reader's press two copies.
    for (qsizetype press = 1; press <= presses.size(); ++press) {
        presses[press - 1]();
        AppFixture::settle();
        QCOMPARE(f->fake.urls.opened, QList<QUrl>(press, pageUrl(Page(page))));
        // Only pushbuttons can be checked; links skip this step.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QVERIFY(!button->isChecked());
    }
}

void AccessibilityTest::menusAreNamed_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::newRow("File") << "fileMenu"
                          << "File";
    QTest::newRow("Help") << "helpMenu"
                          << "Help";
}

void AccessibilityTest::menusAreNamed() {
    // The popup itself, as a reader meets it when it opens, not only its item in the menu bar.
    QFETCH(QString, menu);
    QFETCH(QString, name);
    auto *popup = f->app->mainWindow().findChild<QMenu *>(menu);
    QVERIFY(popup);
    QAccessibleInterface *iface = accessible(popup);
    // The popup menu itself must carry the name, not only its entry in the menu bar.
    QCOMPARE(int(iface->role()), int(QAccessible::PopupMenu));
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void AccessibilityTest::windowsAreAnnouncedWithTheirTitles() {
    // A reading loads the result window; closing it shows the closing screen, so both can be
    // checked together with the main window.
    f->read(0.01f);
    f->app->resultWindow().close(); // leaving shows the closing screen
    // The closing screen asks something of the user: a dialog, read with its texts as it opens.
    const QList<QPair<QWidget *, QAccessible::Role>> windows = {
        {f->app->loadedMainWindow(), QAccessible::Window},
        {f->app->loadedClosingScreen(), QAccessible::Dialog}};
    // Both windows are announced with the program's title, but with different roles.
    for (const auto &[window, role] : windows) {
        QVERIFY(window);
        QCOMPARE(accessible(window)->role(), role);
        QCOMPARE(accessible(window)->text(QAccessible::Name), QStringLiteral(KOJIBAN_TITLE));
    }
    // The result window only exists during a reading, so a new reading is needed to check its role
    // again.
    f->read(0.01f);
    QCOMPARE(accessible(f->app->loadedResultWindow())->role(), QAccessible::Window);
}

void AccessibilityTest::theReadingIsSaidWithBack_data() {
    QTest::addColumn<int>("stone");
    QTest::addColumn<QString>("said");
    // The second row's expected text has no trailing blank.
    QTest::newRow("20") << 20
                        << "Grace of God, Kaminoonchou. Do not worry too much. God will protect "
                           "you from evil.";
    QTest::newRow("41, its trailing blank not said")
        << 41 << "Role Model, Mohan. You will be the role model for many people.";
}

void AccessibilityTest::theClosingScreenReadsItsAppealOnArrival() {
    // A screen reader reads a dialog's own texts (not those naming its controls) with its title:
    // the appeal, and not the other programs' paragraph before it.
    f->fake.random.values = {0.3f};
    f->app->mainWindow().close();
    ClosingScreen *nag = f->app->loadedClosingScreen();
    QVERIFY(nag && nag->isVisible());
    // Only visible static texts are collected, in tree order.
    QStringList texts = namesBelow(accessible(nag), QAccessible::StaticText);
    texts.removeAll(QStringLiteral(KOJIBAN_TITLE)); // the caption repeats the title
    QCOMPARE(texts, QStringList{appealText(1)});
    // The other text is a Paragraph, so it is kept apart from the StaticText that the reader
    // announces on arrival.
    QCOMPARE(namesBelow(accessible(nag), QAccessible::Paragraph),
             QStringList{child<Paragraph>(nag, "softwaresText")->text()});
    // On arrival, Exit holds the focus.
    QCOMPARE(nag->focusWidget(), child<QPushButton>(nag, "exitButton"));
}

void AccessibilityTest::decorationIsNotAnnounced() {
    // Panels that only hold and colour other controls are passed over; a line is a separator.
    f->read(0.01f);
    // Roles are gathered from the result, main, closing and about windows in turn.
    QStringList roles = rolesBelow(accessible(f->app->loadedResultWindow()));
    f->app->goBack();
    roles << rolesBelow(accessible(&f->app->mainWindow()));
    f->app->mainWindow().close();
    roles << rolesBelow(accessible(f->app->loadedClosingScreen()));
    QStringList aboutRoles;
    bool lineHidden = false;
    // showAbout runs a modal loop. This zero timer fires inside it, reads the box and rejects it
    // so showAbout can return.
    QTimer::singleShot(0, [&] {
        aboutRoles = rolesBelow(accessible(f->app->loadedAbout()));
        auto *line = f->app->loadedAbout()->findChild<QWidget *>(QStringLiteral("separatorLine"));
        lineHidden = line && accessible(line)->state().invisible;
        f->app->loadedAbout()->reject();
    });
    f->app->showAbout(f->app->loadedClosingScreen());
    QVERIFY(
        aboutRoles.contains(QStringLiteral("separatorLine %1").arg(int(QAccessible::Separator))));
    // Drawn, but a nameless "separator" is only noise to a reader.
    QVERIFY(lineHidden);
    roles << aboutRoles;
    // No object in any of these windows may report the Border role.
    for (const QString &role : roles)
        QVERIFY2(!role.endsWith(QLatin1Char(' ') + QString::number(QAccessible::Border)),
                 qPrintable(role));
    // Each holding panel must be present and reported as Client.
    for (const char *panel : {"oraclePanel", "readingPanel", "forumPanel", "bannerPanel"})
        QVERIFY2(roles.contains(QStringLiteral("%1 %2").arg(panel).arg(int(QAccessible::Client))),
                 panel);
}

void AccessibilityTest::messageBoxButtonRowIsPassedOver() {
    // A filler, as the program's own holding panels are, not a nameless panel.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kojiban"), QStringLiteral("Text"),
                    QMessageBox::Ok);
    // Looked up by type, since the button row has no name to find it by.
    auto *row = box.findChild<QDialogButtonBox *>();
    QVERIFY(row);
    QCOMPARE(int(accessible(row)->role()), int(QAccessible::Client));
}

void AccessibilityTest::theReadingIsSaidWithBack() {
    QFETCH(int, stone);
    QFETCH(QString, said);
    // The value is computed from the stone number: (20 − 1) / 50 + 0.01 = 0.39 and (41 − 1) / 50 +
    // 0.01 = 0.81. drawnStone() then confirms which stone was actually drawn.
    f->read((stone - 1) / 50.0f + 0.01f);
    ResultWindow *display = f->app->loadedResultWindow();
    QVERIFY(display);
    QCOMPARE(f->drawnStone(), stone);
    // The reading is the Back button's description while its name stays Back, so a reader says
    // both when the focus lands on it.
    QCOMPARE(accessible(child<QPushButton>(display, "backButton"))->text(QAccessible::Description),
             said);
    QCOMPARE(accessible(child<QPushButton>(display, "backButton"))->text(QAccessible::Name),
             QStringLiteral("Back"));
    activate(display);
    // The result window must give Back the focus on arrival.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(display, "backButton"));
    // Enter still goes Back.
    QTest::keyClick(child<QPushButton>(display, "backButton"), Qt::Key_Return);
    // Waits, because the result window may only go once deferred deletions run.
    QTRY_VERIFY(!f->app->loadedResultWindow());
    QVERIFY(f->app->loadedMainWindow()->isVisible());
}

void AccessibilityTest::referralFieldsKeepTheirNames() {
    f->app->mainWindow().close();
    ClosingScreen *nag = f->app->loadedClosingScreen();
    activate(nag);
    // Each field paired with the prompt that must stay its accessible name.
    const QList<QPair<QWidget *, QString>> fields = {
        {child<QLineEdit>(nag, "nameField"), prompts::name},
        {child<QLineEdit>(nag, "emailField"), prompts::email},
        {child<QLineEdit>(nag, "friendNameField"), prompts::friendName},
        {child<QLineEdit>(nag, "friendEmailField"), prompts::friendEmail},
        {child<QPlainTextEdit>(nag, "messageField"), prompts::message}};
    for (const auto &[field, name] : fields) {
        field->setFocus(Qt::TabFocusReason); // the prompt goes
        QCOMPARE(accessible(field)->text(QAccessible::Name), name);
        QCOMPARE(accessible(field)->role(), QAccessible::EditableText);
    }
    // Entering the name field a second time leaves it empty, and it is still named by its prompt.
    child<QLineEdit>(nag, "nameField")->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QVERIFY(child<QLineEdit>(nag, "nameField")->text().isEmpty());
    QCOMPARE(accessible(child<QLineEdit>(nag, "nameField"))->text(QAccessible::Name),
             prompts::name);
}

void AccessibilityTest::aFieldsTextIsOneRunAndCanBeEdited() {
    // A reader reads a line run by run: a run that ends before the text does cuts it short.
    f->app->mainWindow().close();
    auto *field = child<QLineEdit>(f->app->loadedClosingScreen(), "friendEmailField");
    field->setText(QStringLiteral("ann"));
    QAccessibleTextInterface *text = accessible(field)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), QStringLiteral("ann"));
    // Offsets 0 to 3, the end included, all lie in one run from 0 to 3 with no attributes; -2
    // shows that the call really wrote start and end.
    for (int offset : {0, 1, 2, 3}) {
        int start = -2;
        int end = -2;
        QVERIFY(text->attributes(offset, &start, &end).isEmpty());
        QCOMPARE(start, 0);
        QCOMPARE(end, 3);
    }
    // Selection number 0 covers offsets 1 to 3 of "ann", which is "nn".
    text->setSelection(0, 1, 3);
    QCOMPARE(field->selectedText(), QStringLiteral("nn"));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(1, 3));
    // Offset 2 is the last character and has a box; offset 3, past the end, has none.
    QVERIFY(!text->characterRect(2).isEmpty());
    QVERIFY(text->characterRect(3).isEmpty());

    QAccessibleEditableTextInterface *editable = accessible(field)->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(3, QStringLiteral("@b.c"));
    editable->replaceText(0, 1, QStringLiteral("A"));
    editable->deleteText(1, 2);
    QCOMPARE(field->text(), QStringLiteral("An@b.c"));
    editable->insertText(99, QStringLiteral("x")); // past the end: nothing
    QCOMPARE(field->text(), QStringLiteral("An@b.c"));
    QCOMPARE(accessible(field)->text(QAccessible::Value), QStringLiteral("An@b.c"));
    QVERIFY(accessible(field)->state().editable);
}

void AccessibilityTest::enteringAFieldIsAnnouncedBeforeItsPromptGoes() {
    // Told of the text change first, a screen reader takes the emptied field for the place it
    // already is and names nothing. Qt tells screen readers of a new focus right after it has
    // emitted focusChanged, in the same call; there is no screen reader offscreen to tell, so
    // focusChanged marks the moment.
    f->app->mainWindow().close();
    ClosingScreen *nag = f->app->loadedClosingScreen();
    activate(nag);
    // Filled by the two connections below, in the order the events happen.
    QStringList heard; // "focus NAME" and "text NAME", in order
    for (QLineEdit *field :
         {child<QLineEdit>(nag, "nameField"), child<QLineEdit>(nag, "emailField"),
          child<QLineEdit>(nag, "friendEmailField"), child<QLineEdit>(nag, "friendNameField")})
        connect(field, &QLineEdit::textChanged, field,
                [&heard, field] { heard << QStringLiteral("text ") + field->objectName(); });
    // Owns the focusChanged connection, so it is dropped when this test returns instead of
    // outliving `heard`.
    QObject context;
    connect(qApp, &QApplication::focusChanged, &context, [&heard](QWidget *, QWidget *now) {
        heard << QStringLiteral("focus ") + (now ? now->objectName() : QString());
    });
    // Tab from the Exit button through the form; the referral button lies between the name and
    // the e-mail, and the friend's e-mail comes before the friend's name.
    for (int tab = 0; tab < 6; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        AppFixture::settle();
    }
    QTest::mouseClick(child<QLineEdit>(nag, "nameField"),
                      Qt::LeftButton); // and a click back into the first
    AppFixture::settle();
    // Keeps only lines naming a control whose name ends in Field; focus moves to buttons drop out.
    heard.removeIf([](const QString &line) { return !line.endsWith(QLatin1String("Field")); });
    // Each field: announced, emptied, and given its prompt back on leaving, before the next.
    QCOMPARE(heard,
             (QStringList{"focus nameField", "text nameField", "text nameField", "focus emailField",
                          "text emailField", "text emailField", "focus friendEmailField",
                          "text friendEmailField", "text friendEmailField", "focus friendNameField",
                          "text friendNameField", "text friendNameField", "focus nameField",
                          "text nameField"}));
    // The name field, entered last, is empty; the friend's name field, already left, shows its
    // prompt again.
    QCOMPARE(child<QLineEdit>(nag, "nameField")->text(), QString());
    QCOMPARE(child<QLineEdit>(nag, "friendNameField")->text(), prompts::friendName);
}

// The one place that walks each window's whole Tab order.
void AccessibilityTest::linksAnswerEnterAndSpaceAfterTheOtherControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("chain"); // from the first control, with Tab
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page"); // of the last link in the chain
    // The chain ends back on its first control, proving that Tab wraps within the window.
    QTest::newRow("main window, Enter")
        << "main" << QStringList{"kanjiPicture", "forumBanner", "fullBrandBanner", "kanjiPicture"}
        << int(Qt::Key_Return) << int(Page::FullyBranded);
    QTest::newRow("closing screen, Space")
        << "nag"
        << QStringList{"exitButton",    "visitButton",      "nameField",       "referButton",
                       "emailField",    "friendEmailField", "friendNameField", "messageField",
                       "softwaresLink", "exitButton"}
        << int(Qt::Key_Space) << int(Page::Softwares);
}

void AccessibilityTest::linksAnswerEnterAndSpaceAfterTheOtherControls() {
    QFETCH(QString, window);
    QFETCH(QStringList, chain);
    QFETCH(int, key);
    QFETCH(int, page);
    // The form is found through its first control's window; for the closing screen, the main
    // window is then closed so that the screen is shown.
    QWidget *form = control(window, chain.first())->window();
    if (window == QLatin1String("nag"))
        f->app->mainWindow().close();
    activate(form);
    QCOMPARE(QApplication::focusWidget()->objectName(), chain.first());
    QWidget *lastLink = nullptr;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), chain[i]);
        // `lastLink` ends as the last LinkLabel in the chain, the one whose page the row names.
        if (qobject_cast<LinkLabel *>(QApplication::focusWidget()))
            lastLink = QApplication::focusWidget();
    }
    QVERIFY(lastLink);
    // The focus frame shows where the keyboard is.
    lastLink->setFocus(Qt::TabFocusReason);
    // Grabbed with the focus on the link, then again with the focus elsewhere; the two pictures
    // must differ.
    const QImage focused = lastLink->grab().toImage();
    form->findChild<QWidget *>(chain.first())->setFocus(Qt::TabFocusReason);
    QVERIFY(lastLink->grab().toImage() != focused);
    lastLink->setFocus(Qt::TabFocusReason);
    f->fake.urls.opened.clear();
    QTest::keyClick(lastLink, Qt::Key(key));
    QCOMPARE(f->fake.urls.opened, QList<QUrl>{pageUrl(Page(page))});
    // Pressing a link leaves its window open.
    QVERIFY(form->isVisible());
}

void AccessibilityTest::onlyPlainPressKeysAndWholeClicksPress_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key"); // 0: a left press at the centre, released at `releaseAt`
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("releaseAt"); // null: where it was pressed
    QTest::addColumn<bool>("pressed");
    // A link and the kanji picture are held to the same keys and clicks.
    for (const char *name : {"forumBanner", "kanjiPicture"}) {
        const auto row = [name](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name);
        };
        row("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QPoint() << true;
        row("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << QPoint() << true;
        row("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QPoint() << true;
        row("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << QPoint() << false;
        row("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << QPoint() << false;
        row("click") << 0 << int(Qt::NoModifier) << QPoint() << true;
        // (-5, -5) is outside the widget's rectangle, so the press is abandoned rather than
        // completed.
        row("released outside") << 0 << int(Qt::NoModifier) << QPoint(-5, -5) << false;
    }
}

void AccessibilityTest::onlyPlainPressKeysAndWholeClicksPress() {
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, pressed);
    MainWindow &main = f->app->mainWindow();
    activate(&main);
    QWidget *widget = control("main", name);
    QVERIFY(widget);
    widget->setFocus(Qt::TabFocusReason);
    bool readingStarted = false;
    // drivePause's tick only runs while a reading is in progress, so `readingStarted` records
    // whether the press started one.
    f->drivePause(
        [&] {
            if (key) {
                QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                return;
            }
            const QPoint centre = widget->rect().center();
            QTest::mousePress(widget, Qt::LeftButton, {}, centre);
            QTest::mouseRelease(widget, Qt::LeftButton, {},
                                releaseAt.isNull() ? centre : releaseAt);
        },
        [&] {
            readingStarted = true;
            f->fake.clock.advance(3s);
        });
    // Only the kanji starts a reading, and only the forum link opens the home page; a press that
    // should not count must do neither.
    const bool kanji = widget == child<PictureBox>(main, "kanjiPicture");
    QCOMPARE(readingStarted, pressed && kanji);
    QCOMPARE(AppFixture::shown(f->app->loadedResultWindow()), pressed && kanji);
    QCOMPARE(f->fake.urls.opened,
             pressed && !kanji ? QList<QUrl>{pageUrl(Page::HomePage)} : QList<QUrl>{});
}

void AccessibilityTest::aboutBoxLinksComeAfterOkAndTheIconStaysOut() {
    QStringList chain;
    QString role, name, iconName;
    QList<QUrl> opened;
    bool enterOnLinkKeptItOpen = false;
    // Runs inside showAbout's modal loop. If the box never becomes active it is rejected at once,
    // the recorded values stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        AboutBox *about = f->app->loadedAbout();
        about->activateWindow();
        if (!QTest::qWaitForWindowActive(about)) {
            about->reject();
            return;
        }
        role = QString::number(accessible(about)->role());
        name = accessible(about)->text(QAccessible::Name);
        // The icon must have a name, even though Tab never stops on it.
        iconName = accessible(child<PictureBox>(about, "iconPicture"))->text(QAccessible::Name);
        // Notes four focus names while pressing Tab, so the chain shows OK, both links and the
        // wrap back to OK.
        for (int i = 0; i < 4; ++i) {
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        child<LinkLabel>(about, "homePageLink")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(child<LinkLabel>(about, "homePageLink"), Qt::Key_Return);
        // Enter on a link opens its page without closing the box.
        enterOnLinkKeptItOpen = about->isVisible();
        opened = f->fake.urls.opened;
        about->reject();
    });
    f->app->showAbout(&f->app->mainWindow());
    QCOMPARE(role, QString::number(QAccessible::Dialog));
    QCOMPARE(name, QStringLiteral(KOJIBAN_TITLE));
    QVERIFY(!iconName.isEmpty());
    QCOMPARE(chain, (QStringList{"okButton", "detailsLink", "homePageLink", "okButton"}));
    QVERIFY(enterOnLinkKeptItOpen);
    QCOMPARE(opened, QList<QUrl>{pageUrl(Page::HomePage)});
}

void AccessibilityTest::theFocusWaitsOnThePanelDuringThePause() {
    MainWindow &main = f->app->mainWindow();
    activate(&main);
    QCOMPARE(QApplication::focusWidget(), child<PictureBox>(main, "kanjiPicture"));
    // Filled in once, inside the pause, by the callback given to read().
    QWidget *duringPause = nullptr;
    QStringList said;
    f->read(0.01f, [&] {
        duringPause = QApplication::focusWidget();
        QAccessibleInterface *status = accessible(child<Panel>(main, "pleaseWaitPanel"));
        said = QStringList{status->text(QAccessible::Name)} +
               namesBelow(status, QAccessible::StaticText);
    });
    // During the pause the focus rests on the please-wait panel.
    QCOMPARE(duringPause, child<Panel>(main, "pleaseWaitPanel"));
    // A status, read out with what it holds: "Please Wait", once.
    QCOMPARE(accessible(child<Panel>(main, "pleaseWaitPanel"))->role(), QAccessible::StatusBar);
    // The panel's own name is empty and the text below it supplies "Please Wait", so a reader says
    // it once.
    QCOMPARE(said, (QStringList{QString(), QStringLiteral("Please Wait")}));
    // After going back and reactivating the window, the focus returns to the kanji picture.
    f->app->goBack();
    activate(&main);
    QCOMPARE(QApplication::focusWidget(), child<PictureBox>(main, "kanjiPicture"));
}

// Makes a QApplication, which the widgets and the accessibility interfaces need.
QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
