/*
 * Checks the application's windows after start-up. The checks cover whether every label's text
 * fits inside all its frames, window and client sizes, menu captions and access keys, and which
 * pages the menu items open. They also cover the result window's centring and keys, how the About
 * box closes and what its links open, accessibility names, the clipboard copy, font fallback,
 * placement by the window frame, link labels, and the menu bar's overflow arrow. Each test
 * function gets a fresh AppFixture seeded with one value for the start-up banner, and readStone
 * drives a full reading to a chosen stone. Modal About boxes are handled by queuing a zero-delay
 * timer before the call that opens them, since that call returns only once the box has closed.
 */
#include "app_fixture.h"

#include "links/page_catalogue.h"
#include "links/site.h"
#include "oracle/kanji_table.h"
#include "ui/fonts.h"
#include "ui/identity.h"
#include "ui/link_label.h"
#include "ui/picture_box.h"
#include "ui/window_setup.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <memory>

using namespace kojiban;
using namespace kojiban::test;

namespace {

// Separators have no text, so they are listed as "-" plus their object name, which lets a
// comparison check where each separator sits.
QStringList captionsOf(const QMenu *menu) {
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") + action->objectName()
                                           : action->text());
    return captions;
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyTextIsShownWhole_data();
    void everyTextIsShownWhole();
    void forumLineKeepsWithinItsStrip();
    void windowsHaveFixedClientAreas();
    void menusInOrderWithTheirAccessKeys();
    void everyMenuItemOpensItsPage();
    void resultTextsAreCentredOnOneLine_data();
    void resultTextsAreCentredOnOneLine();
    void resultWindowKeys_data();
    void resultWindowKeys();
    void aboutBoxClosesOnItsKeys_data();
    void aboutBoxClosesOnItsKeys();
    void aboutLinksLeaveItOpen();
    void aboutOkHasTheWhiteFaceOfTheResultButtons();
    void screenReadersGetNames();
    void copyPutsTheReadingOnTheClipboard();
    void fontsAskOnlyForInstalledFamilies_data();
    void fontsAskOnlyForInstalledFamilies();
    void firstWindowIsPlacedByTheFrameItWillGet_data();
    void firstWindowIsPlacedByTheFrameItWillGet();
    void linksKeepNoTextDocument();
    // Last: it gives the application the program's style.
    void menuBarArrowKeepsItsIcon();

private:
    void readStone(int stone);
    std::unique_ptr<AppFixture> f;
};

void WindowsTest::init() {
    f = std::make_unique<AppFixture>();
    // The one value is used at start-up for the banner choice.
    f->fake.random.values = {0.5f};
    f->app->start();
}

void WindowsTest::cleanup() {
    f.reset();
}

// Picks a value one hundredth above the lower edge of the stone's fiftieth of [0, 1): stone 20
// gives 19/50 + 0.01 = 0.39. It then checks that the fixture drew that stone.
void WindowsTest::readStone(int stone) {
    f->read((stone - 1) / 50.0f + 0.01f);
    QCOMPARE(f->drawnStone(), stone);
}

namespace {

// Which window, in which state, everyTextIsShownWhole measures.
enum class Showing { Main, MainCoBrand, MainPausing, EveryStone, About, ClosingScreen };

// Texts that are not shown whole: the text as drawn in its label must lie within the label and
// within every frame around it, whatever the layout table says of the boxes.
QStringList textsCutOff(QWidget *window) {
    QStringList cut;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // Empty labels and labels hidden within the window are skipped; isVisibleTo works even
        // when the window itself is not shown.
        if (label->text().isEmpty() || !label->isVisibleTo(window))
            continue;
        // The label's own alignment and wrapping give the rectangle its text really takes, which
        // for a long unwrapped line is wider than contentsRect.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect text =
            label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
        // Starts from the label's contents and narrows it by each ancestor's rectangle, mapped
        // into the label's coordinates, up to and including the window, so a frame smaller than
        // the label clips what is seen.
        QRect seen = label->contentsRect();
        for (QWidget *frame = label->parentWidget(); frame; frame = frame->parentWidget()) {
            seen &= QRect(label->mapFrom(frame, QPoint(0, 0)), frame->size());
            if (frame == window)
                break;
        }
        // Each failure records both rectangles, so the message shows by how much the text
        // overflows.
        if (!seen.contains(text))
            cut << QStringLiteral("%1: text %2,%3 %4x%5, seen %6,%7 %8x%9")
                       .arg(label->objectName())
                       .arg(text.x())
                       .arg(text.y())
                       .arg(text.width())
                       .arg(text.height())
                       .arg(seen.x())
                       .arg(seen.y())
                       .arg(seen.width())
                       .arg(seen.height());
    }
    return cut;
}

} // namespace

void WindowsTest::everyTextIsShownWhole_data() {
    QTest::addColumn<Showing>("showing");
    QTest::newRow("main window") << Showing::Main;
    QTest::newRow("main window, co-brand in front") << Showing::MainCoBrand;
    QTest::newRow("main window during the pause") << Showing::MainPausing;
    QTest::newRow("result window, every stone") << Showing::EveryStone;
    QTest::newRow("About box") << Showing::About;
    QTest::newRow("closing screen") << Showing::ClosingScreen;
}

void WindowsTest::everyTextIsShownWhole() {
    QFETCH(Showing, showing);
    QStringList cut;
    switch (showing) {
    case Showing::Main:
        cut = textsCutOff(&f->app->mainWindow());
        break;
    case Showing::MainCoBrand:
        f->app->mainWindow().applyBannerAction(BannerAction::CoBrandToFront);
        QVERIFY(child<LinkLabel>(f->app->mainWindow(), "coBrandBanner")
                    ->isVisibleTo(&f->app->mainWindow()));
        cut = textsCutOff(&f->app->mainWindow());
        break;
    case Showing::MainPausing:
        // Stays only if read never runs its callback, so a missing pause fails the test instead of
        // passing with nothing checked.
        cut << QStringLiteral("never paused");
        f->read(0.0f, [&] {
            QVERIFY(child<QLabel>(f->app->mainWindow(), "pleaseWaitLabel")
                        ->isVisibleTo(&f->app->mainWindow()));
            cut = textsCutOff(&f->app->mainWindow());
        });
        break;
    case Showing::EveryStone:
        // All 50 stones in turn, going back to the main window after each so the next reading
        // starts from the idle state.
        for (int stone = 1; stone <= 50; ++stone) {
            readStone(stone);
            for (const QString &text : textsCutOff(f->app->loadedResultWindow()))
                cut << QStringLiteral("stone %1, %2").arg(stone).arg(text);
            f->app->goBack();
            AppFixture::settle();
        }
        break;
    case Showing::About: {
        // A standalone About box that is never shown; textsCutOff does not need a visible window.
        PageOpener help(f->fake.urls);
        const SharedPictures pictures;
        AboutBox about(help, pictures);
        cut = textsCutOff(&about);
        break;
    }
    case Showing::ClosingScreen:
        cut = textsCutOff(&f->app->closingScreen());
        break;
    default:
        QFAIL("no such window");
    }
    // All cut-off texts are joined into the failure message.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// The main window's forum line is wider in its layout than the strip that holds it: it is
// narrowed to the strip, so that its words wrap within what is seen.
void WindowsTest::forumLineKeepsWithinItsStrip() {
    // The same check for the forum line of the main and the result window.
    const QList<std::pair<QLabel *, QWidget *>> lines = {
        {child<LinkLabel>(f->app->mainWindow(), "forumBanner"),
         child<QFrame>(f->app->mainWindow(), "forumPanel")},
        {child<LinkLabel>(f->app->resultWindow(), "forumBanner"),
         child<QFrame>(f->app->resultWindow(), "forumPanel")}};
    for (const auto &[line, strip] : lines) {
        QCOMPARE(line->parentWidget(), strip);
        QVERIFY(line->x() >= 0);
        // The line must end within the strip's rectangle; the window's object name tells which
        // window failed.
        QVERIFY2(line->geometry().right() <= strip->rect().right(),
                 qPrintable(line->window()->objectName()));
        QVERIFY(line->wordWrap());
    }
}

void WindowsTest::windowsHaveFixedClientAreas() {
    MainWindow &main = f->app->mainWindow();
    // Client sizes are checked on the central widgets of the two main windows, while the closing
    // screen is checked as a whole widget.
    QCOMPARE(main.centralWidget()->size(), QSize(438, 309));
    QCOMPARE(f->app->resultWindow().centralWidget()->size(), QSize(575, 441));
    ClosingScreen &nag = f->app->closingScreen();
    QCOMPARE(nag.size(), QSize(741, 315));
    // The hidden message field lies below its frame's edge: in the tab order, never seen.
    QVERIFY(child<QPlainTextEdit>(nag, "messageField")->y() >=
            child<QGroupBox>(nag, "referralBox")->height());
    // Minimum equal to maximum means neither the main window nor the closing screen can be
    // resized; the result window is not part of this loop.
    for (QWidget *w : std::initializer_list<QWidget *>{&main, &nag}) {
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(w->windowTitle(), QStringLiteral(KOJIBAN_TITLE));
    }
}

void WindowsTest::menusInOrderWithTheirAccessKeys() {
    MainWindow &main = f->app->mainWindow();
    QCOMPARE(captionsOf(child<QMenu>(main, "fileMenu")), QStringList{"E&xit"});
    // The two Help menus differ only in the update item's access key: U in the main window, C in
    // the result window.
    QCOMPARE(captionsOf(child<QMenu>(main, "helpMenu")),
             (QStringList{"&Online Help", "&Visit Us Online", "-updateSeparator",
                          "Check for Software &Update", "-aboutSeparator", "&About Software"}));
    ResultWindow &display = f->app->resultWindow();
    QCOMPARE(captionsOf(child<QMenu>(display, "fileMenu")), (QStringList{"&Back", "E&xit"}));
    QCOMPARE(captionsOf(child<QMenu>(display, "helpMenu")),
             (QStringList{"&Online Help", "&Visit Us Online", "-updateSeparator",
                          "&Check for Software Update", "-aboutSeparator", "&About Software"}));
    for (QMainWindow *w : std::initializer_list<QMainWindow *>{&main, &display}) {
        QStringList top;
        for (QAction *action : w->menuBar()->actions())
            top << action->text();
        // Both menu bars have the same three top-level menus, and the action named makeMoneyAction
        // exists and is disabled.
        QCOMPARE(top, (QStringList{"&File", "&Help", "Make Money &Online"}));
        auto *makeMoneyAction = w->findChild<QAction *>(QStringLiteral("makeMoneyAction"));
        QVERIFY(makeMoneyAction && !makeMoneyAction->isEnabled());
    }
}

// The links and the visit box are pressed in test_accessibility's table of pressable controls.
void WindowsTest::everyMenuItemOpensItsPage() {
    MainWindow &main = f->app->mainWindow();
    ResultWindow &display = f->app->resultWindow();
    const QList<std::pair<QAction *, Page>> items = {
        {child<QAction>(main, "onlineHelpAction"), Page::HelpWebPage},
        {child<QAction>(main, "visitAction"), Page::HomePage},
        {child<QAction>(main, "updateAction"), Page::DownloadWebPage},
        {child<QAction>(display, "onlineHelpAction"), Page::HelpWebPage},
        {child<QAction>(display, "visitAction"), Page::HomePage},
        {child<QAction>(display, "updateAction"), Page::DownloadWebPage},
    };
    for (const auto &[item, page] : items) {
        // Cleared before each trigger, so each item must open exactly its one page.
        f->fake.urls.opened.clear();
        item->trigger();
        QCOMPARE(f->fake.urls.opened, QList<QUrl>{pageUrl(page)});
    }
    // The labels that open nothing stay silent.
    f->fake.urls.opened.clear();
    // Clicks on plain labels; the picture staying visible also shows that no click started a
    // reading, which would hide it behind the please-wait panel.
    QTest::mouseClick(child<QLabel>(main, "clickPromptLabel"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(main, "welcomeLabel"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(display, "englishNameHeading"), Qt::LeftButton);
    QVERIFY(f->fake.urls.opened.isEmpty());
    QVERIFY(!child<PictureBox>(main, "kanjiPicture")->isHidden());
}

void WindowsTest::resultTextsAreCentredOnOneLine_data() {
    QTest::addColumn<int>("stone");
    QTest::newRow("It") << 35;
    QTest::newRow("Grace of God") << 20;
    QTest::newRow("Transformation") << 45;
}

void WindowsTest::resultTextsAreCentredOnOneLine() {
    QFETCH(int, stone);
    readStone(stone);
    ResultWindow *display = f->app->loadedResultWindow();
    // The x position, in the labels' parent's coordinates, on which every heading and value must
    // be centred within one pixel.
    const double axis = 4312 / 15.0;
    for (QLabel *label :
         {child<QLabel>(display, "englishNameHeading"), child<QLabel>(display, "englishNameLabel"),
          child<QLabel>(display, "japaneseNameHeading"),
          child<QLabel>(display, "japaneseNameLabel"), child<QLabel>(display, "descriptionHeading"),
          child<QLabel>(display, "descriptionLabel")}) {
        const double centre = label->x() + label->width() / 2.0;
        QVERIFY2(qAbs(centre - axis) <= 1.0, qPrintable(label->objectName()));
    }
    QCOMPARE(child<QLabel>(display, "englishNameLabel")->text(),
             kanjiStones()[stone - 1].englishName);
    // A width of at least the size hint means the English name fits its label on one line.
    QVERIFY(child<QLabel>(display, "englishNameLabel")->width() >=
            child<QLabel>(display, "englishNameLabel")->sizeHint().width());
    QVERIFY(child<QLabel>(display, "descriptionLabel")->wordWrap());
}

void WindowsTest::resultWindowKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("goesBack");
    // Esc, and Enter on Exit or on the picture, end at the closing screen; Enter on Back, and
    // Alt+B even with Exit focused, go back.
    QTest::newRow("Esc exits") << "backButton" << int(Qt::Key_Escape) << 0 << false;
    QTest::newRow("Enter on Back") << "backButton" << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("Enter on Exit") << "exitButton" << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Enter on the picture exits")
        << "stonePicture" << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Alt+B") << "exitButton" << int(Qt::Key_B) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+E") << "backButton" << int(Qt::Key_E) << int(Qt::AltModifier) << false;
}

void WindowsTest::resultWindowKeys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, goesBack);
    readStone(1);
    ResultWindow *display = f->app->loadedResultWindow();
    display->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(display));
    QWidget *focused = display->findChild<QWidget *>(focus);
    QVERIFY2(focused, qPrintable(focus));
    // TabFocusReason makes the focus change look like keyboard navigation.
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!f->app->loadedResultWindow()); // an access key presses its button a moment later
    // Each key either returns to the main window or shows the closing screen, never both.
    QCOMPARE(AppFixture::shown(f->app->loadedMainWindow()), goesBack);
    QCOMPARE(AppFixture::shown(f->app->loadedClosingScreen()), !goesBack);
}

namespace {

enum class CloseAbout { Esc, Enter, EnterOnIcon, AltO, CloseBox };

} // namespace

void WindowsTest::aboutBoxClosesOnItsKeys_data() {
    QTest::addColumn<CloseAbout>("how");
    QTest::newRow("Esc") << CloseAbout::Esc;
    QTest::newRow("Enter") << CloseAbout::Enter;
    QTest::newRow("Enter with focus on the icon") << CloseAbout::EnterOnIcon;
    QTest::newRow("Alt+O") << CloseAbout::AltO;
    QTest::newRow("close box") << CloseAbout::CloseBox;
}

void WindowsTest::aboutBoxClosesOnItsKeys() {
    QFETCH(CloseAbout, how);
    bool closedByUs = false;
    // Queued before the About action because trigger returns only once the box has closed; this
    // lambda runs while the box is up.
    QTimer::singleShot(0, [&] {
        AboutBox *about = f->app->loadedAbout();
        QVERIFY(about && about->isModal() && about->isVisible());
        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        // The OK button starts with the focus, so Esc and Enter are sent straight to it.
        QCOMPARE(about->focusWidget(), child<QPushButton>(about, "okButton"));
        switch (how) {
        case CloseAbout::Esc:
            QTest::keyClick(child<QPushButton>(about, "okButton"), Qt::Key_Escape);
            break;
        case CloseAbout::Enter:
            QTest::keyClick(child<QPushButton>(about, "okButton"), Qt::Key_Return);
            break;
        case CloseAbout::EnterOnIcon:
            child<PictureBox>(about, "iconPicture")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(child<PictureBox>(about, "iconPicture"), Qt::Key_Return);
            break;
        case CloseAbout::AltO:
            QTest::keyClick(about, Qt::Key_O, Qt::AltModifier);
            break;
        case CloseAbout::CloseBox:
            about->close();
            break;
        default:
            // Rejecting before QFAIL leaves the box's loop, so the failure is reported instead of
            // the test hanging.
            about->reject();
            QFAIL("no such way to close the box");
        }
        // Waits up to 50 × 20 ms = 1 s for the box to close.
        for (int wait = 0; wait < 50 && about->isVisible(); ++wait)
            QTest::qWait(20); // an access key presses its button a moment later
        closedByUs = !about->isVisible();
        if (!closedByUs)
            about->reject(); // never leave the test hanging in the modal loop
    });
    child<QAction>(f->app->mainWindow(), "aboutAction")->trigger();
    QVERIFY(closedByUs);
    // Once closed, the box is no longer loaded, and no key opened a page.
    QVERIFY(!f->app->loadedAbout());
    QVERIFY(f->fake.urls.opened.isEmpty());
}

void WindowsTest::aboutLinksLeaveItOpen() {
    bool stillOpen = false;
    bool ownedByMain = false;
    QString firstText;
    QTimer::singleShot(0, [&] {
        AboutBox *about = f->app->loadedAbout();
        // The box must be modal and owned by the main window it was opened from.
        ownedByMain = about->parentWidget() == &f->app->mainWindow() && about->isModal();
        firstText = child<LinkLabel>(about, "homePageLink")->text();
        QTest::mouseClick(child<LinkLabel>(about, "homePageLink"), Qt::LeftButton);
        QTest::mouseClick(child<LinkLabel>(about, "detailsLink"), Qt::LeftButton);
        stillOpen = about->isVisible();
        about->reject();
    });
    // Returns only after the queued lambda rejects the box.
    f->app->showAbout(&f->app->mainWindow());
    QVERIFY(ownedByMain);
    QVERIFY(stillOpen);
    QCOMPARE(firstText, QStringLiteral("Click here to visit " KOJIBAN_PUBLISHER_SITE_NAME));
    // One page per link, in click order.
    QCOMPARE(f->fake.urls.opened,
             (QList<QUrl>{pageUrl(Page::HomePage), pageUrl(Page::FullyBranded)}));
}

void WindowsTest::aboutOkHasTheWhiteFaceOfTheResultButtons() {
    readStone(1);
    // Grabbed from the result window first, as the face the OK button must match.
    const QImage back =
        child<QPushButton>(f->app->loadedResultWindow(), "backButton")->grab().toImage();
    QImage ok;
    bool isDefault = false;
    QTimer::singleShot(0, [&] {
        AboutBox *about = f->app->loadedAbout();
        isDefault = child<QPushButton>(about, "okButton")->isDefault();
        ok = child<QPushButton>(about, "okButton")->grab().toImage();
        about->reject();
    });
    f->app->showAbout(f->app->loadedResultWindow());
    QVERIFY(isDefault); // Enter still presses it
    // The style tints a default or focused button's face with the highlight colour; these stay
    // a plain white (the style's gradient greys it by a shade or two).
    for (const QPoint face : {QPoint(4, 4), QPoint(4, 10)}) {
        const QColor colour = ok.pixelColor(face);
        QCOMPARE(colour, back.pixelColor(face));
        // Blue equal to red and red of at least 250 keep the colour a near-white grey rather than
        // the highlight tint.
        QCOMPARE(colour.blue(), colour.red());
        QVERIFY2(colour.red() >= 250, qPrintable(colour.name()));
    }
}

// The links' names and presses are in test_accessibility's table of pressable controls.
void WindowsTest::screenReadersGetNames() {
    MainWindow &main = f->app->mainWindow();
    QAccessibleInterface *picture =
        QAccessible::queryAccessibleInterface(child<PictureBox>(main, "kanjiPicture"));
    QVERIFY(!picture->text(QAccessible::Name).isEmpty());
    QVERIFY(!picture->text(QAccessible::Description).isEmpty());

    // Stone 20's picture name carries both its English and Japanese names; its description label
    // reads out the table's description, at index 19 for stone 20.
    readStone(20);
    ResultWindow *display = f->app->loadedResultWindow();
    const QString name =
        QAccessible::queryAccessibleInterface(child<PictureBox>(display, "stonePicture"))
            ->text(QAccessible::Name);
    QVERIFY(name.contains(QStringLiteral("Grace of God")));
    QVERIFY(name.contains(QStringLiteral("Kaminoonchou")));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QLabel>(display, "descriptionLabel"))
                 ->text(QAccessible::Name),
             kanjiStones()[19].description);
}

void WindowsTest::copyPutsTheReadingOnTheClipboard() {
    // Ctrl+C on the active result window must give the English name, the Japanese name and the
    // description separated by newlines; stone 37's texts are spelled out so the exact format is
    // pinned.
    readStone(37);
    ResultWindow *display = f->app->loadedResultWindow();
    display->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(display));
    QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral("Pirate\nKaizoku\nSomeone may be out to rob you with their sweet talks. "));
}

// DejaVu comes with the program's package; a family that is not there is not asked for at all.
void WindowsTest::fontsAskOnlyForInstalledFamilies_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("installed") << "DejaVu Serif" << QStringList{"DejaVu Serif", "DejaVu Sans"};
    QTest::newRow("missing") << "No Such Family" << QStringList{"DejaVu Sans"};
}

void WindowsTest::fontsAskOnlyForInstalledFamilies() {
    QFETCH(QString, family);
    QFETCH(QStringList, families);
    // The returned font lists the asked family first only when it is installed, with DejaVu Sans
    // after it. The size is kept as given, and QFontInfo confirms which family the font resolves
    // to.
    const QFont font = installedFont(family, 8.25);
    QCOMPARE(font.families(), families);
    QCOMPARE(font.pointSizeF(), 8.25);
    QCOMPARE(QFontInfo(font).family(), families.first());
}

// The frame the window system will draw, learnt before the first window is shown, centres
// that window and the next one; with no answer each window is placed as if it had none.
void WindowsTest::firstWindowIsPlacedByTheFrameItWillGet_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("frame told") << true;
    QTest::newRow("no answer") << false;
}

void WindowsTest::firstWindowIsPlacedByTheFrameItWillGet() {
    QFETCH(bool, answered);
    // The hooks are handed captureless lambdas, so the state they touch lives in statics, reset
    // for each data row.
    static int asked;
    static bool answers;
    asked = 0;
    answers = answered;
    setFrameExtentsQuery([](QWidget *) -> std::optional<QMargins> {
        ++asked;
        // Margins of 4, 24, 6 and 5 px for left, top, right and bottom: a 300 × 200 client gets a
        // 310 × 229 frame, and that frame is what must be centred.
        return answers ? std::optional(QMargins(4, 24, 6, 5)) : std::nullopt;
    });
    // Without an answer, the manager is asked to centre the frame on the client itself.
    static QList<QWidget *> leftToManager;
    leftToManager.clear();
    setManagerCentring([](QWidget *window) {
        leftToManager.append(window);
        return true;
    });
    const QMargins frame = answered ? QMargins(4, 24, 6, 5) : QMargins();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two windows, so the test also shows how often the frame is asked for.
    for (const QSize size : {QSize(300, 200), QSize(421, 317)}) {
        QWidget window;
        window.setFixedSize(size);
        centreOnScreen(&window);
        // Before it is shown, a window's position is that of its frame.
        const QRect framed(window.pos(), size.grownBy(frame));
        QVERIFY2(qAbs(framed.center().x() - screen.center().x()) <= 1 &&
                     qAbs(framed.center().y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("frame at %1,%2").arg(framed.x()).arg(framed.y())));
        QCOMPARE(leftToManager.contains(&window), !answered);
    }
    // With an answer the frame is asked for only once for both windows; without one each window
    // asks again and is handed to the manager.
    QCOMPARE(asked, answered ? 1 : 2);
    QCOMPARE(leftToManager.size(), answered ? 0 : 2);
    // Clears both hooks before the next test.
    setFrameExtentsQuery(nullptr);
    setManagerCentring(nullptr);
}

// QLabel makes a text document for a label that takes the focus, which costs every start-up a
// few million instructions per link; a link draws its text itself. Shown, painted and focused
// from the keyboard, each link is still reached with Tab and has made no document.
void WindowsTest::linksKeepNoTextDocument() {
    PageOpener help(f->fake.urls);
    const SharedPictures pictures;
    AboutBox about(help, pictures);
    const QList<QWidget *> windows = {&f->app->mainWindow(), &f->app->resultWindow(), &about,
                                      &f->app->closingScreen()};
    int links = 0;
    // Each window is shown and made active so the focus can reach its links.
    for (QWidget *window : windows) {
        window->show();
        QApplication::setActiveWindow(window);
        for (LinkLabel *link : window->findChildren<LinkLabel *>()) {
            ++links;
            QCOMPARE(link->focusPolicy(), Qt::TabFocus);
            link->show();
            link->setFocus(Qt::TabFocusReason);
            QVERIFY(link->hasFocus());
            link->grab();
            // A child of class QWidgetTextControl would be the label's text document control; none
            // may exist.
            for (const QObject *child : link->findChildren<QObject *>())
                QVERIFY2(qstrcmp(child->metaObject()->className(), "QWidgetTextControl") != 0,
                         qPrintable(window->objectName() + QLatin1Char('.') + link->objectName()));
        }
        window->hide();
    }
    // Nine links across the four windows; adding or removing a link anywhere changes this count.
    QCOMPARE(links, 9);
}

// The program's style hands a menu bar the icon of its overflow arrow unread, to be read when
// drawn: a menu bar too narrow for its menus shows the arrow with Fusion's own icon.
void WindowsTest::menuBarArrowKeepsItsIcon() {
    setUpQtApplication();
    QMainWindow window;
    // Twelve menus in a 150 px wide bar cannot all fit, so the bar shows its overflow arrow
    // button.
    for (int i = 0; i < 12; ++i)
        window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i));
    window.setFixedWidth(150);
    window.show();
    QApplication::processEvents();
    auto *arrow = window.menuBar()->findChild<QToolButton *>();
    QVERIFY(arrow);
    QVERIFY(arrow->isVisible());
    // A fresh Fusion style gives the icon to compare against.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Pixmaps at three sizes and the list of available sizes must all match Fusion's icon.
    for (const int side : {8, 16, 32})
        QCOMPARE(arrow->icon().pixmap(side).toImage(), expected.pixmap(side).toImage());
    QCOMPARE(arrow->icon().availableSizes(), expected.availableSizes());
}

QTEST_MAIN(WindowsTest)
#include "test_windows.moc"
