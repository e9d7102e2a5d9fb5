#include "app_fixture.h"

#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "links/site.h"
#include "ui/identity.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

// What a screen reader finds: roles, names and press actions, and what the keyboard reaches.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pressableControls_data();
    void pressableControls();
    void windowsAreAnnouncedWithTheirTitles();
    void theReadingIsSaidWithBack_data();
    void theReadingIsSaidWithBack();
    void referralFieldsKeepTheirNames();
    void linksAnswerEnterAndSpaceAfterTheOtherControls_data();
    void linksAnswerEnterAndSpaceAfterTheOtherControls();
    void onlyPlainPressKeysAndWholeClicksPress_data();
    void onlyPlainPressKeysAndWholeClicksPress();
    void aboutBoxLinksComeAfterOkAndTheIconStaysOut();
    void theFocusWaitsOnThePanelDuringThePause();

private:
    QWidget *control(const QString &window, const QString &name);
    void activate(QWidget *window);
    std::unique_ptr<AppFixture> f;
};

namespace {

QAccessibleInterface *accessible(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QStringList actionsOf(QWidget *widget) {
    QAccessibleActionInterface *actions = accessible(widget)->actionInterface();
    return actions ? actions->actionNames() : QStringList{};
}

} // namespace

void AccessibilityTest::init() {
    f = std::make_unique<AppFixture>();
    f->fake.random.values = {0.5f};
    f->app->StartApplication();
}

void AccessibilityTest::cleanup() {
    f.reset();
}

QWidget *AccessibilityTest::control(const QString &window, const QString &name) {
    QWidget *form = nullptr;
    if (window == QLatin1String("main"))
        form = &f->app->main();
    else if (window == QLatin1String("display"))
        form = &f->app->display();
    else if (window == QLatin1String("nag"))
        form = &f->app->nagScreen();
    return form ? form->findChild<QWidget *>(name) : nullptr;
}

void AccessibilityTest::activate(QWidget *window) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void AccessibilityTest::pressableControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<int>("page"); // -1: pressing starts a reading
    // Links are reached with Tab only: clicking one leaves the focus where it was.
    QTest::addColumn<int>("focusPolicy");
    QTest::newRow("kanji picture") << "main"
                                   << "PicKanji" << int(QAccessible::Button) << "Draw a Kanji stone"
                                   << -1 << int(Qt::StrongFocus);
    QTest::newRow("forum line") << "main"
                                << "Label61" << int(QAccessible::Link) << forumBannerCaption()
                                << int(Page::HomePage) << int(Qt::TabFocus);
    QTest::newRow("banner") << "main"
                            << "lblFullBrand" << int(QAccessible::Link) << fullBrandCaption()
                            << int(Page::FullyBranded) << int(Qt::TabFocus);
    QTest::newRow("result window's forum line")
        << "display"
        << "Label61" << int(QAccessible::Link) << forumBannerCaption() << int(Page::HomePage)
        << int(Qt::TabFocus);
    QTest::newRow("result window's banner")
        << "display"
        << "lblFullBrand" << int(QAccessible::Link) << fullBrandCaption() << int(Page::FullyBranded)
        << int(Qt::TabFocus);
    QTest::newRow("visit box") << "nag"
                               << "Check1" << int(QAccessible::Button)
                               << "Click Here To Visit " KOJIBAN_PUBLISHER_SITE_NAME " Now"
                               << int(Page::HomePage) << int(Qt::StrongFocus);
    QTest::newRow("other softwares")
        << "nag"
        << "lblGoToHome" << int(QAccessible::Link) << "Click Here To Visit Velmora Softwares"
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
    QCOMPARE(actionsOf(widget), QStringList{QAccessibleActionInterface::pressAction()});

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
        AppFixture::settle();
        driver.stop();
        AppFixture::settle();
        QVERIFY(AppFixture::shown(f->app->loadedDisplay()));
        return;
    }
    // A click, then a screen reader's press: opened twice, and the visit box never stays down.
    const QList<std::function<void()>> presses = {
        [&] { QTest::mouseClick(widget, Qt::LeftButton); },
        [&] { iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }};
    for (qsizetype press = 1; press <= presses.size(); ++press) {
        presses[press - 1]();
        AppFixture::settle();
        QCOMPARE(f->fake.urls.opened, QList<QUrl>(press, pageUrl(Page(page))));
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QVERIFY(!button->isChecked());
    }
}

void AccessibilityTest::windowsAreAnnouncedWithTheirTitles() {
    f->read(0.01f);
    f->app->display().close(); // leaving shows the closing screen
    for (QWidget *window : {static_cast<QWidget *>(f->app->loadedMain()),
                            static_cast<QWidget *>(f->app->loadedNagScreen())}) {
        QVERIFY(window);
        QCOMPARE(accessible(window)->role(), QAccessible::Window);
        QCOMPARE(accessible(window)->text(QAccessible::Name), QStringLiteral(KOJIBAN_TITLE));
    }
    f->read(0.01f);
    QCOMPARE(accessible(f->app->loadedDisplay())->role(), QAccessible::Window);
}

void AccessibilityTest::theReadingIsSaidWithBack_data() {
    QTest::addColumn<int>("stone");
    QTest::addColumn<QString>("said");
    QTest::newRow("20") << 20
                        << "Grace of God, Kaminoonchou. Do not worry too much. God will protect "
                           "you from evil.";
    QTest::newRow("41, its trailing blank not said")
        << 41 << "Role Model, Mohan. You will be the role model for many people.";
}

void AccessibilityTest::theReadingIsSaidWithBack() {
    QFETCH(int, stone);
    QFETCH(QString, said);
    f->read((stone - 1) / 50.0f + 0.01f);
    frmDisplay *display = f->app->loadedDisplay();
    QVERIFY(display);
    QCOMPARE(f->app->kanji().intKanjiNumber, stone);
    QCOMPARE(accessible(display->cmdOK)->text(QAccessible::Description), said);
    QCOMPARE(accessible(display->cmdOK)->text(QAccessible::Name), QStringLiteral("Back"));
    activate(display);
    QCOMPARE(QApplication::focusWidget(), display->cmdOK);
    // Enter still goes Back.
    QTest::keyClick(display->cmdOK, Qt::Key_Return);
    QTRY_VERIFY(!f->app->loadedDisplay());
    QVERIFY(f->app->loadedMain()->isVisible());
}

void AccessibilityTest::referralFieldsKeepTheirNames() {
    f->app->main().close();
    frmNagScreen2 *nag = f->app->loadedNagScreen();
    activate(nag);
    const QList<QPair<QWidget *, QString>> fields = {{nag->txtName, prompts::name},
                                                     {nag->txtEmail, prompts::email},
                                                     {nag->txtFriendName, prompts::friendName},
                                                     {nag->txtFriendEmail, prompts::friendEmail},
                                                     {nag->txtMessage, prompts::message}};
    for (const auto &[field, name] : fields) {
        field->setFocus(Qt::TabFocusReason); // the prompt goes
        QCOMPARE(accessible(field)->text(QAccessible::Name), name);
        QCOMPARE(accessible(field)->role(), QAccessible::EditableText);
    }
    nag->txtName->setFocus(Qt::TabFocusReason);
    QVERIFY(nag->txtName->text().isEmpty());
    QCOMPARE(accessible(nag->txtName)->text(QAccessible::Name), prompts::name);
}

// The one place that walks each window's whole Tab order.
void AccessibilityTest::linksAnswerEnterAndSpaceAfterTheOtherControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("chain"); // from the first control, with Tab
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page"); // of the last link in the chain
    QTest::newRow("main window, Enter")
        << "main" << QStringList{"PicKanji", "Label61", "lblFullBrand", "PicKanji"}
        << int(Qt::Key_Return) << int(Page::FullyBranded);
    QTest::newRow("closing screen, Space")
        << "nag"
        << QStringList{"cmdClose",       "Check1",        "txtName",    "cmdSubmit",   "txtEmail",
                       "txtFriendEmail", "txtFriendName", "txtMessage", "lblGoToHome", "cmdClose"}
        << int(Qt::Key_Space) << int(Page::Softwares);
}

void AccessibilityTest::linksAnswerEnterAndSpaceAfterTheOtherControls() {
    QFETCH(QString, window);
    QFETCH(QStringList, chain);
    QFETCH(int, key);
    QFETCH(int, page);
    QWidget *form = control(window, chain.first())->window();
    if (window == QLatin1String("nag"))
        f->app->main().close();
    activate(form);
    QCOMPARE(QApplication::focusWidget()->objectName(), chain.first());
    QWidget *lastLink = nullptr;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), chain[i]);
        if (qobject_cast<LinkLabel *>(QApplication::focusWidget()))
            lastLink = QApplication::focusWidget();
    }
    QVERIFY(lastLink);
    // The focus frame shows where the keyboard is.
    lastLink->setFocus(Qt::TabFocusReason);
    const QImage focused = lastLink->grab().toImage();
    form->findChild<QWidget *>(chain.first())->setFocus(Qt::TabFocusReason);
    QVERIFY(lastLink->grab().toImage() != focused);
    lastLink->setFocus(Qt::TabFocusReason);
    f->fake.urls.opened.clear();
    QTest::keyClick(lastLink, Qt::Key(key));
    QCOMPARE(f->fake.urls.opened, QList<QUrl>{pageUrl(Page(page))});
    QVERIFY(form->isVisible());
}

void AccessibilityTest::onlyPlainPressKeysAndWholeClicksPress_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key"); // 0: a left press at the centre, released at `releaseAt`
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("releaseAt"); // null: where it was pressed
    QTest::addColumn<bool>("pressed");
    for (const char *name : {"Label61", "PicKanji"}) {
        const auto row = [name](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name);
        };
        row("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QPoint() << true;
        row("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << QPoint() << true;
        row("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QPoint() << true;
        row("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << QPoint() << false;
        row("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << QPoint() << false;
        row("click") << 0 << int(Qt::NoModifier) << QPoint() << true;
        row("released outside") << 0 << int(Qt::NoModifier) << QPoint(-5, -5) << false;
    }
}

void AccessibilityTest::onlyPlainPressKeysAndWholeClicksPress() {
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, pressed);
    frmMain &main = f->app->main();
    activate(&main);
    QWidget *widget = control("main", name);
    QVERIFY(widget);
    widget->setFocus(Qt::TabFocusReason);
    bool readingStarted = false;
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
    const bool kanji = widget == main.PicKanji;
    QCOMPARE(readingStarted, pressed && kanji);
    QCOMPARE(AppFixture::shown(f->app->loadedDisplay()), pressed && kanji);
    QCOMPARE(f->fake.urls.opened,
             pressed && !kanji ? QList<QUrl>{pageUrl(Page::HomePage)} : QList<QUrl>{});
}

void AccessibilityTest::aboutBoxLinksComeAfterOkAndTheIconStaysOut() {
    QStringList chain;
    QString role, name, iconName;
    QList<QUrl> opened;
    bool enterOnLinkKeptItOpen = false;
    QTimer::singleShot(0, [&] {
        frmAbout *about = f->app->loadedAbout();
        about->activateWindow();
        if (!QTest::qWaitForWindowActive(about)) {
            about->reject();
            return;
        }
        role = QString::number(accessible(about)->role());
        name = accessible(about)->text(QAccessible::Name);
        iconName = accessible(about->picIcon)->text(QAccessible::Name);
        for (int i = 0; i < 4; ++i) {
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        about->lblHomePage->setFocus(Qt::TabFocusReason);
        QTest::keyClick(about->lblHomePage, Qt::Key_Return);
        enterOnLinkKeptItOpen = about->isVisible();
        opened = f->fake.urls.opened;
        about->reject();
    });
    f->app->showAbout(&f->app->main());
    QCOMPARE(role, QString::number(QAccessible::Dialog));
    QCOMPARE(name, QStringLiteral(KOJIBAN_TITLE));
    QVERIFY(!iconName.isEmpty());
    QCOMPARE(chain, (QStringList{"cmdOK", "lblCoBrand", "lblHomePage", "cmdOK"}));
    QVERIFY(enterOnLinkKeptItOpen);
    QCOMPARE(opened, QList<QUrl>{pageUrl(Page::HomePage)});
}

void AccessibilityTest::theFocusWaitsOnThePanelDuringThePause() {
    frmMain &main = f->app->main();
    activate(&main);
    QCOMPARE(QApplication::focusWidget(), main.PicKanji);
    QWidget *duringPause = nullptr;
    f->read(0.01f, [&] { duringPause = QApplication::focusWidget(); });
    QCOMPARE(duringPause, main.picMessage);
    QCOMPARE(accessible(main.picMessage)->text(QAccessible::Name), QStringLiteral("Please Wait"));
    f->app->goBack();
    activate(&main);
    QCOMPARE(QApplication::focusWidget(), main.PicKanji);
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
