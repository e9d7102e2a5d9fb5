/*
 * Checks that the program's designed windows draw pixel for pixel the same under a dark desktop
 * colour scheme as under the light default, and that menu bars and menus take up the dark scheme
 * with readable contrast. DarkScheme plays the desktop's part: while it lives it replaces the
 * application palette and the palettes for each class in themedClasses, and its destructor puts
 * back what it found. withView starts a fresh AppFixture, brings up one View with a chosen control
 * focused, and hands the designed area to a callback that grabs it. The dark grab comes either
 * from a second program started under the scheme or from the same window after the scheme is set.
 * coloursIn, luminance and contrast judge the grabbed pictures and the palette colours.
 */
#include "app_fixture.h"

#include "ui/link_label.h"
#include "ui/palette.h"
#include "ui/picture_box.h"
#include "ui/press_once_button.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <cmath>

using namespace kojiban;
using namespace kojiban::test;

namespace {

// The kinds of control that platform themes give palettes of their own.
constexpr const char *themedClasses[] = {"QPushButton", "QLineEdit", "QLabel",
                                         "QGroupBox",   "QMenu",     "QMenuBar"};

// Builds a grey palette from one shade: Window is the shade itself, Base 20 below it,
// AlternateBase 10 below and Button 10 above, with light texts and dimmed disabled texts. For
// shade 53 that gives Window 53, Base 33, AlternateBase 43 and Button 63. The shade must stay
// between 20 and 245 so every derived channel stays within 0 to 255.
QPalette darkPalette(int shade) {
    QPalette palette(QColor(shade, shade, shade));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(shade - 20, shade - 20, shade - 20));
    palette.setColor(QPalette::AlternateBase, QColor(shade - 10, shade - 10, shade - 10));
    palette.setColor(QPalette::Text, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(shade + 10, shade + 10, shade + 10));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return palette;
}

// A dark colour scheme as a desktop hands it to Qt: the application's palette, and palettes of
// their own for some kinds of control. The light default returns when it goes.
class DarkScheme {
public:
    // saved_ has already taken the application palette through its member initialiser, so only the
    // class palettes are saved here. They are saved in themedClasses order so the destructor can
    // pair them by index.
    DarkScheme() {
        for (const char *className : themedClasses)
            savedClasses_.append(QApplication::palette(className));
        QApplication::setPalette(darkPalette(53));
        // shade += 4 runs before each call, so the six classes get 44, 48, 52, 56, 60 and 64.
        // These differ from each other and from the application's 53.
        int shade = 40;
        for (const char *className : themedClasses)
            QApplication::setPalette(darkPalette(shade += 4), className);
        // Settles so the palette changes are handled before the caller builds or grabs any window.
        AppFixture::settle();
    }
    // Puts back each saved class palette by its index into themedClasses, then the application
    // palette taken at construction. It settles again so the next grab sees the light default.
    ~DarkScheme() {
        for (qsizetype i = 0; i < savedClasses_.size(); ++i)
            QApplication::setPalette(savedClasses_[i], themedClasses[i]);
        QApplication::setPalette(saved_);
        AppFixture::settle();
    }
    // Not copyable, so the saved palettes are restored by exactly one destructor.
    DarkScheme(const DarkScheme &) = delete;
    DarkScheme &operator=(const DarkScheme &) = delete;

private:
    // Initialised before the constructor body runs, so it holds the palette from before the dark
    // one is set.
    QPalette saved_ = QApplication::palette();
    QList<QPalette> savedClasses_;
};

// Turns each 0 to 255 channel into a linear value, with a straight division below the 0.03928 knee
// and a power curve above it, then weights green most. White gives 1 and black gives 0.
double luminance(const QColor &colour) {
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

// Takes the lighter luminance plus 0.05 over the darker plus 0.05, so the order of the arguments
// does not matter. Equal colours give 1, and black on white gives 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts distinct pixel values by putting every pixel into a set; an empty image gives 0.
int coloursIn(const QImage &image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Fails the current test if the window is not active within the wait's time.
void activate(QWidget *window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Each value names a window and, where it says so, the control given keyboard focus before the
// grab, since a focused control is drawn differently.
enum class View {
    MainIdle,
    MainForumLinkFocused,
    MainCoBrand,
    MainWaiting,
    Reading,
    ReadingPictureFocused,
    About,
    AboutLinkFocused,
    Closing,
    ClosingVisitFocused,
    ClosingNameFocused,
    ClosingSubmitFocused,
    ClosingSoftwaresLinkFocused,
};

// BeforeLoading builds the windows with the dark scheme already set; WhileOpen changes the scheme
// under a window already shown.
enum class SchemeChange { BeforeLoading, WhileOpen };

// Brings `view` up on a fresh program and hands its designed area (the client area, without the
// menu bar) to `look`.
void withView(View view, const std::function<void(QWidget *area)> &look) {
    // A fresh fixture on each call, so the two grabs in BeforeLoading come from separate programs
    // started the same way.
    AppFixture f;
    // The one draw at start-up is fixed, so every start picks the same banner and the two grabs
    // can match.
    f.fake.random.values = {0.5f};
    f.app->start();
    MainWindow &main = f.app->mainWindow();
    switch (view) {
    case View::MainIdle:
    case View::MainForumLinkFocused:
    case View::MainCoBrand:
    case View::MainWaiting:
        activate(&main);
        if (view == View::MainForumLinkFocused)
            child<LinkLabel>(main, "forumBanner")->setFocus(Qt::TabFocusReason);
        if (view == View::MainCoBrand) {
            main.applyBannerAction(BannerAction::CoBrandToFront);
            child<LinkLabel>(main, "coBrandBanner")->setFocus(Qt::TabFocusReason);
        }
        if (view == View::MainWaiting)
            main.showWaiting();
        look(main.centralWidget());
        break;
    case View::Reading:
    case View::ReadingPictureFocused: {
        f.read(0.39f); // stone 20, the wide picture
        ResultWindow *display = f.app->loadedResultWindow();
        QVERIFY(display);
        activate(display);
        if (view == View::ReadingPictureFocused)
            child<PictureBox>(display, "stonePicture")->setFocus(Qt::TabFocusReason);
        look(display->centralWidget());
        break;
    }
    case View::About:
    case View::AboutLinkFocused:
        // showAbout does not return until the box closes, so the look is queued first and runs
        // inside the box's own event loop. reject then ends that loop.
        QTimer::singleShot(0, [&] {
            AboutBox *about = f.app->loadedAbout();
            activate(about);
            if (view == View::AboutLinkFocused)
                child<LinkLabel>(about, "homePageLink")->setFocus(Qt::TabFocusReason);
            look(about);
            about->reject();
        });
        f.app->showAbout(&main);
        break;
    case View::Closing:
    case View::ClosingVisitFocused:
    case View::ClosingNameFocused:
    case View::ClosingSubmitFocused:
    case View::ClosingSoftwaresLinkFocused: {
        f.app->showClosingScreen();
        ClosingScreen *nag = f.app->loadedClosingScreen();
        activate(nag);
        // Picks the control to focus; plain Closing falls through to exitButton. The cast on the
        // link label gives the nested conditionals one common QWidget pointer type.
        QWidget *focus =
            view == View::ClosingVisitFocused    ? child<PressOnceButton>(nag, "visitButton")
            : view == View::ClosingNameFocused   ? child<QLineEdit>(nag, "nameField")
            : view == View::ClosingSubmitFocused ? child<QPushButton>(nag, "referButton")
            : view == View::ClosingSoftwaresLinkFocused
                ? static_cast<QWidget *>(child<LinkLabel>(nag, "softwaresLink"))
                : child<QPushButton>(nag, "exitButton");
        focus->setFocus(Qt::TabFocusReason);
        AppFixture::settle(); // an entered field lets its prompt go on the next turn
        look(nag);
        break;
    }
    }
}

} // namespace

// The windows keep their design whatever colour scheme the desktop has; the menus, which are
// not part of it, follow the desktop's and stay readable.
class ColourSchemesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void designPaletteIsWhatALightDesktopGives();
    void designedAreasLookTheSameUnderADarkScheme_data();
    void designedAreasLookTheSameUnderADarkScheme();
    void menusFollowTheDarkSchemeReadably();
};

// Runs once, before every test function.
void ColourSchemesTest::initTestCase() {
    // A caret that blinks would make two pictures of the same field differ.
    QApplication::setCursorFlashTime(0);
}

void ColourSchemesTest::designPaletteIsWhatALightDesktopGives() {
    // Without a colour scheme of its own, as here, the desktop gives exactly the design palette:
    // the windows look on a light desktop as they did before they ignored the scheme.
    const QPalette desktop = QApplication::palette();
    const QPalette &design = designPalette();
    // Walks every colour group and role. Each must be set in the design palette, so none falls
    // back to the desktop's, and each must equal what the light desktop gives.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            QVERIFY2(design.isBrushSet(g, r), "a role left to the desktop");
            QVERIFY2(design.brush(g, r) == desktop.brush(g, r),
                     qPrintable(QStringLiteral("group %1 role %2: %3, desktop %4")
                                    .arg(group)
                                    .arg(role)
                                    .arg(design.color(g, r).name(), desktop.color(g, r).name())));
        }
    QCOMPARE(design.color(QPalette::Text), QColor(Qt::black)); // the banners' ground
}

void ColourSchemesTest::designedAreasLookTheSameUnderADarkScheme_data() {
    QTest::addColumn<View>("view");
    QTest::addColumn<SchemeChange>("change");
    const std::pair<const char *, View> views[] = {
        {"main window", View::MainIdle},
        {"main window, forum link focused", View::MainForumLinkFocused},
        {"main window, co-branding banner focused", View::MainCoBrand},
        {"main window, please wait", View::MainWaiting},
        {"reading", View::Reading},
        {"reading, picture focused", View::ReadingPictureFocused},
        {"About box", View::About},
        {"About box, link focused", View::AboutLinkFocused},
        {"closing screen, prompts showing", View::Closing},
        {"closing screen, visit box focused", View::ClosingVisitFocused},
        {"closing screen, name field entered", View::ClosingNameFocused},
        {"closing screen, referral button focused", View::ClosingSubmitFocused},
        {"closing screen, softwares link focused", View::ClosingSoftwaresLinkFocused},
    };
    // Every view gets one row for each SchemeChange, so thirteen views give twenty-six rows.
    for (const auto &[name, view] : views) {
        QTest::addRow("%s, dark before loading", name) << view << SchemeChange::BeforeLoading;
        QTest::addRow("%s, dark while open", name) << view << SchemeChange::WhileOpen;
    }
}

void ColourSchemesTest::designedAreasLookTheSameUnderADarkScheme() {
    QFETCH(View, view);
    QFETCH(SchemeChange, change);
    QImage light;
    QImage dark;
    // Grabs a first program under the light default, then starts a second one under the scheme;
    // the scheme lives until the end of this block.
    if (change == SchemeChange::BeforeLoading) {
        withView(view, [&](QWidget *area) { light = area->grab().toImage(); });
        DarkScheme scheme;
        // Keeps the test from passing vacuously: the scheme's Base must really differ from the
        // design's.
        QVERIFY(QApplication::palette().base() != designPalette().base());
        withView(view, [&](QWidget *area) { dark = area->grab().toImage(); });
    } else {
        // Grabs both pictures of one window inside the same callback. The scheme is set between
        // the two grabs and goes when the callback returns.
        withView(view, [&](QWidget *area) {
            light = area->grab().toImage();
            DarkScheme scheme;
            // Asks for the palette the area's own class would get, so the class palettes are
            // covered too.
            QVERIFY(QApplication::palette(area).base() != designPalette().base());
            dark = area->grab().toImage();
        });
    }
    QVERIFY(!light.isNull());
    // More than eight distinct colours shows the grab holds real content, not a blank area that
    // would match trivially.
    QVERIFY2(coloursIn(light) > 8, "the picture shows the window's texts and pictures");
    QCOMPARE(dark.size(), light.size());
    int differing = 0;
    QPoint first;
    // Counts every differing pixel and keeps the first; differing++ == 0 is true only at the first
    // mismatch. The size comparison above keeps the reads from the dark image in range.
    for (int y = 0; y < light.height(); ++y)
        for (int x = 0; x < light.width(); ++x)
            if (light.pixel(x, y) != dark.pixel(x, y) && differing++ == 0)
                first = {x, y};
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3)")
                                            .arg(differing)
                                            .arg(first.x())
                                            .arg(first.y())));
}

// The scheme is set before the program starts, so the menu bars and menus are built under it.
// read(0.01f) loads the result window so both main windows are checked.
void ColourSchemesTest::menusFollowTheDarkSchemeReadably() {
    DarkScheme scheme;
    AppFixture f;
    f.fake.random.values = {0.5f};
    f.app->start();
    f.read(0.01f);
    for (QMainWindow *window : {static_cast<QMainWindow *>(&f.app->mainWindow()),
                                static_cast<QMainWindow *>(f.app->loadedResultWindow())}) {
        QMenuBar *bar = window->menuBar();
        const QPalette barColours = bar->palette();
        // The bar's Window colour must equal the application's colour for the bar's class, which
        // shows the dark scheme reached it.
        QCOMPARE(barColours.color(QPalette::Window),
                 QApplication::palette(bar).color(QPalette::Window));
        // 4.5 is the least contrast ratio accepted between the bar's text and its ground. The
        // ratio runs from 1 for equal colours up to 21 for black on white.
        QVERIFY(contrast(barColours.color(QPalette::ButtonText),
                         barColours.color(QPalette::Window)) >= 4.5);
        // findChildren searches recursively, so every menu under the bar gets the same two checks,
        // with WindowText as its text colour.
        for (QMenu *menu : bar->findChildren<QMenu *>()) {
            const QPalette colours = menu->palette();
            QCOMPARE(colours.color(QPalette::Window),
                     QApplication::palette(menu).color(QPalette::Window));
            QVERIFY(contrast(colours.color(QPalette::WindowText),
                             colours.color(QPalette::Window)) >= 4.5);
        }
    }
}

QTEST_MAIN(ColourSchemesTest)
#include "test_colour_schemes.moc"
