#include "app_fixture.h"

#include "links/page_catalogue.h"
#include "oracle/kanji_table.h"
#include "ui/ui_kit.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

namespace {

QRect twips(int left, int top, int width, int height) {
    return {qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0)};
}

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
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void windowsHaveFixedClientAreas();
    void menusInOrderWithTheirAccessKeys();
    void everyMenuItemAndLinkOpensItsPage();
    void resultTextsAreCentredOnOneLine_data();
    void resultTextsAreCentredOnOneLine();
    void resultWindowKeys_data();
    void resultWindowKeys();
    void aboutBoxClosesOnItsKeys_data();
    void aboutBoxClosesOnItsKeys();
    void aboutLinksLeaveItOpen();
    void aboutOkHasTheWhiteFaceOfTheResultButtons();
    void screenReadersGetNamesAndLinks();
    void copyPutsTheReadingOnTheClipboard();
    void fontsAskOnlyForInstalledFamilies_data();
    void fontsAskOnlyForInstalledFamilies();
    void firstWindowIsPlacedByTheFrameItWillGet_data();
    void firstWindowIsPlacedByTheFrameItWillGet();

private:
    void readStone(int stone);
    std::unique_ptr<AppFixture> f;
};

void WindowsTest::init() {
    f = std::make_unique<AppFixture>();
    f->fake.random.values = {0.5f};
    f->app->StartApplication();
}

void WindowsTest::cleanup() {
    f.reset();
}

void WindowsTest::readStone(int stone) {
    f->read((stone - 1) / 50.0f + 0.01f);
    QCOMPARE(f->app->kanji().intKanjiNumber, stone);
}

void WindowsTest::controlsSitWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");
    auto row = [](const char *window, const char *control, QRect rect) {
        QTest::addRow("%s.%s", window, control) << QString(window) << QString(control) << rect;
    };
    row("frmMain", "Frame2", twips(20, 0, 6540, 615));
    row("frmMain", "Label61", twips(0, 120, 6540, 465)); // kept within its strip
    row("frmMain", "Frame1", twips(20, 600, 6540, 3255));
    row("frmMain", "PicKanji", twips(1650, 960, 3270, 1230));
    row("frmMain", "picMessage", twips(1778, 2160, 3015, 495));
    row("frmMain", "shp1", twips(1800, 240, 135, 135));
    row("frmMain", "shp4", twips(2760, 240, 135, 135));
    row("frmMain", "lblClickMessage", twips(480, 2820, 5415, 315));
    row("frmMain", "Frame5", twips(20, 3840, 6540, 780));
    row("frmMain", "lblFullBrand", twips(240, 120, 5985, 615));
    row("frmMain", "lblCobrand", twips(240, 120, 5985, 615));
    row("frmDisplay", "Frame2", twips(0, 0, 8655, 615));
    row("frmDisplay", "Label61", twips(120, 120, 8400, 585));
    row("frmDisplay", "Frame1", twips(0, 600, 8655, 5055));
    row("frmDisplay", "lblDescription", twips(285, 3960, 8055, 915));
    row("frmDisplay", "Frame5", twips(0, 5640, 8655, 975));
    row("frmDisplay", "lblFullBrand", twips(120, 240, 5985, 615));
    row("frmDisplay", "cmdOK", twips(6480, 280, 1020, 465));
    row("frmDisplay", "cmdExit", twips(7560, 280, 1020, 465));
    row("frmAbout", "cmdOK", twips(4680, 3615, 1260, 345));
    row("frmAbout", "picIcon", twips(150, 150, 510, 510));
    row("frmAbout", "Label1", twips(120, 960, 5835, 855));
    row("frmAbout", "Label3", twips(120, 2520, 5685, 675));
    row("frmNagScreen2", "cmdClose", twips(6000, 2760, 1245, 375));
    row("frmNagScreen2", "Check1", twips(30, 2040, 7185, 555));
    row("frmNagScreen2", "picNagscreen2Icon", twips(360, 120, 540, 540));
    row("frmNagScreen2", "Label2", twips(120, 840, 6975, 1095));
    row("frmNagScreen2", "Frame2", twips(120, 3240, 7065, 1455));
    row("frmNagScreen2", "txtName", twips(85, 360, 3375, 285));
    row("frmNagScreen2", "cmdSubmit", twips(1920, 1080, 3375, 285));
    row("frmNagScreen2", "txtFriendEmail", twips(3600, 720, 3375, 285));
    row("frmNagScreen2", "txtMessage", twips(4800, 3600, 1815, 495));
    row("frmNagScreen2", "Frame6", twips(7320, 120, 3735, 4575));
    row("frmNagScreen2", "Label3", twips(120, 360, 3495, 3855));
}

void WindowsTest::controlsSitWhereTheLayoutPutsThem() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    QWidget *form = nullptr;
    modHelp help(f->fake.urls);
    const SharedPictures pictures;
    frmAbout about(help, pictures);
    if (window == "frmMain")
        form = &f->app->main();
    else if (window == "frmDisplay")
        form = &f->app->display();
    else if (window == "frmAbout")
        form = &about;
    else if (window == "frmNagScreen2")
        form = &f->app->nagScreen();
    else
        QFAIL("no such window");
    QCOMPARE(form->objectName(), window);
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(widget->geometry(), expected);
}

void WindowsTest::windowsHaveFixedClientAreas() {
    frmMain &main = f->app->main();
    QCOMPARE(main.centralWidget()->size(), QSize(438, 309));
    QCOMPARE(f->app->display().centralWidget()->size(), QSize(575, 441));
    frmNagScreen2 &nag = f->app->nagScreen();
    QCOMPARE(nag.size(), QSize(741, 315));
    // The hidden message field lies below its frame's edge: in the tab order, never seen.
    QVERIFY(nag.txtMessage->y() >= nag.Frame2->height());
    for (QWidget *w : std::initializer_list<QWidget *>{&main, &nag}) {
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kojiban v1.20"));
    }
}

void WindowsTest::menusInOrderWithTheirAccessKeys() {
    frmMain &main = f->app->main();
    QCOMPARE(captionsOf(main.mnuFile), QStringList{"E&xit"});
    QCOMPARE(captionsOf(main.help.mnuHelp),
             (QStringList{"&Online Help", "&Visit Us Online", "-mnuHelp1",
                          "Check for Software &Update", "-mnuHelp2", "&About Software"}));
    frmDisplay &display = f->app->display();
    QCOMPARE(captionsOf(display.mnuFile), (QStringList{"&Back", "E&xit"}));
    QCOMPARE(captionsOf(display.help.mnuHelp),
             (QStringList{"&Online Help", "&Visit Us Online", "-mnuFileSep1",
                          "&Check for Software Update", "-mnuFileSep2", "&About Software"}));
    for (QMainWindow *w : std::initializer_list<QMainWindow *>{&main, &display}) {
        QStringList top;
        for (QAction *action : w->menuBar()->actions())
            top << action->text();
        QCOMPARE(top, (QStringList{"&File", "&Help", "Make Money &Online"}));
        auto *mkmoney = w->findChild<QAction *>(QStringLiteral("mkmoney"));
        QVERIFY(mkmoney && !mkmoney->isEnabled());
    }
}

void WindowsTest::everyMenuItemAndLinkOpensItsPage() {
    frmMain &main = f->app->main();
    frmDisplay &display = f->app->display();
    const QList<std::pair<std::function<void()>, Page>> links = {
        {[&] { main.help.mnuOnline->trigger(); }, Page::HelpWebPage},
        {[&] { main.help.mnuVisit->trigger(); }, Page::HomePage},
        {[&] { main.help.mnuUpdate->trigger(); }, Page::DownloadWebPage},
        {[&] { QTest::mouseClick(main.Label61, Qt::LeftButton); }, Page::HomePage},
        {[&] { display.help.mnuOnline->trigger(); }, Page::HelpWebPage},
        {[&] { display.help.mnuVisit->trigger(); }, Page::HomePage},
        {[&] { display.help.mnuUpdate->trigger(); }, Page::DownloadWebPage},
        {[&] { QTest::mouseClick(display.Label61, Qt::LeftButton); }, Page::HomePage},
        {[&] { QTest::mouseClick(display.banners.lblFullBrand, Qt::LeftButton); },
         Page::FullyBranded},
        {[&] { QTest::mouseClick(f->app->nagScreen().lblGoToHome, Qt::LeftButton); },
         Page::Softwares},
    };
    for (const auto &[click, page] : links) {
        f->fake.urls.opened.clear();
        click();
        QCOMPARE(f->fake.urls.opened, QList<QUrl>{pageUrl(page)});
    }
    // The labels that open nothing stay silent.
    QTest::mouseClick(main.lblClickMessage, Qt::LeftButton);
    QTest::mouseClick(main.Label5, Qt::LeftButton);
    QTest::mouseClick(display.Label2, Qt::LeftButton);
    QCOMPARE(f->fake.urls.opened.size(), 1);
    QVERIFY(!main.PicKanji->isHidden());

    // The home-page box is a button that never stays pressed.
    frmNagScreen2 &nag = f->app->nagScreen();
    f->fake.urls.opened.clear();
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(nag.Check1, Qt::LeftButton);
        QVERIFY(!nag.Check1->isChecked());
    }
    QCOMPARE(f->fake.urls.opened, (QList<QUrl>{pageUrl(Page::HomePage), pageUrl(Page::HomePage)}));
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
    frmDisplay *display = f->app->loadedDisplay();
    const double axis = 4312 / 15.0;
    for (QLabel *label : {display->Label2, display->lblEnglishName, display->Label3,
                          display->lblJapaneseNme, display->Label4, display->lblDescription}) {
        const double centre = label->x() + label->width() / 2.0;
        QVERIFY2(qAbs(centre - axis) <= 1.0, qPrintable(label->objectName()));
    }
    QCOMPARE(display->lblEnglishName->text(), kanjiStones()[stone - 1].englishName);
    QVERIFY(display->lblEnglishName->width() >= display->lblEnglishName->sizeHint().width());
    QVERIFY(display->lblDescription->wordWrap());
}

void WindowsTest::resultWindowKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("goesBack");
    QTest::newRow("Esc exits") << "cmdOK" << int(Qt::Key_Escape) << 0 << false;
    QTest::newRow("Enter on Back") << "cmdOK" << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("Enter on Exit") << "cmdExit" << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Enter on the picture exits") << "picResult" << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Alt+B") << "cmdExit" << int(Qt::Key_B) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+E") << "cmdOK" << int(Qt::Key_E) << int(Qt::AltModifier) << false;
}

void WindowsTest::resultWindowKeys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, goesBack);
    readStone(1);
    frmDisplay *display = f->app->loadedDisplay();
    display->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(display));
    QWidget *focused = display->findChild<QWidget *>(focus);
    QVERIFY2(focused, qPrintable(focus));
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!f->app->loadedDisplay()); // an access key presses its button a moment later
    QCOMPARE(AppFixture::shown(f->app->loadedMain()), goesBack);
    QCOMPARE(AppFixture::shown(f->app->loadedNagScreen()), !goesBack);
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
    QTimer::singleShot(0, [&] {
        frmAbout *about = f->app->loadedAbout();
        QVERIFY(about && about->isModal() && about->isVisible());
        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(about->focusWidget(), about->cmdOK);
        switch (how) {
        case CloseAbout::Esc:
            QTest::keyClick(about->cmdOK, Qt::Key_Escape);
            break;
        case CloseAbout::Enter:
            QTest::keyClick(about->cmdOK, Qt::Key_Return);
            break;
        case CloseAbout::EnterOnIcon:
            about->picIcon->setFocus(Qt::TabFocusReason);
            QTest::keyClick(about->picIcon, Qt::Key_Return);
            break;
        case CloseAbout::AltO:
            QTest::keyClick(about, Qt::Key_O, Qt::AltModifier);
            break;
        case CloseAbout::CloseBox:
            about->close();
            break;
        default:
            about->reject();
            QFAIL("no such way to close the box");
        }
        for (int wait = 0; wait < 50 && about->isVisible(); ++wait)
            QTest::qWait(20); // an access key presses its button a moment later
        closedByUs = !about->isVisible();
        if (!closedByUs)
            about->reject(); // never leave the test hanging in the modal loop
    });
    f->app->main().help.mnuAbout->trigger();
    QVERIFY(closedByUs);
    QVERIFY(!f->app->loadedAbout());
    QVERIFY(f->fake.urls.opened.isEmpty());
}

void WindowsTest::aboutLinksLeaveItOpen() {
    bool stillOpen = false;
    bool ownedByMain = false;
    QString firstText;
    QTimer::singleShot(0, [&] {
        frmAbout *about = f->app->loadedAbout();
        ownedByMain = about->parentWidget() == &f->app->main() && about->isModal();
        firstText = about->lblHomePage->text();
        QTest::mouseClick(about->lblHomePage, Qt::LeftButton);
        QTest::mouseClick(about->lblCoBrand, Qt::LeftButton);
        stillOpen = about->isVisible();
        about->reject();
    });
    f->app->showAbout(&f->app->main());
    QVERIFY(ownedByMain);
    QVERIFY(stillOpen);
    QCOMPARE(firstText, QStringLiteral("Click here to visit www.orbelune.example"));
    QCOMPARE(f->fake.urls.opened,
             (QList<QUrl>{pageUrl(Page::HomePage), pageUrl(Page::FullyBranded)}));
}

void WindowsTest::aboutOkHasTheWhiteFaceOfTheResultButtons() {
    readStone(1);
    const QImage back = f->app->loadedDisplay()->cmdOK->grab().toImage();
    QImage ok;
    bool isDefault = false;
    QTimer::singleShot(0, [&] {
        frmAbout *about = f->app->loadedAbout();
        isDefault = about->cmdOK->isDefault();
        ok = about->cmdOK->grab().toImage();
        about->reject();
    });
    f->app->showAbout(f->app->loadedDisplay());
    QVERIFY(isDefault); // Enter still presses it
    // The style tints a default or focused button's face with the highlight colour; these stay
    // a plain white (the style's gradient greys it by a shade or two).
    for (const QPoint face : {QPoint(4, 4), QPoint(4, 10)}) {
        const QColor colour = ok.pixelColor(face);
        QCOMPARE(colour, back.pixelColor(face));
        QCOMPARE(colour.blue(), colour.red());
        QVERIFY2(colour.red() >= 250, qPrintable(colour.name()));
    }
}

void WindowsTest::screenReadersGetNamesAndLinks() {
    frmMain &main = f->app->main();
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(main.PicKanji);
    QVERIFY(!picture->text(QAccessible::Name).isEmpty());
    QVERIFY(!picture->text(QAccessible::Description).isEmpty());
    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(main.Label61);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), main.Label61->text());
    QVERIFY(link->actionInterface());
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f->fake.urls.opened, QList<QUrl>{pageUrl(Page::HomePage)});

    readStone(20);
    frmDisplay *display = f->app->loadedDisplay();
    const QString name =
        QAccessible::queryAccessibleInterface(display->picResult)->text(QAccessible::Name);
    QVERIFY(name.contains(QStringLiteral("Grace of God")));
    QVERIFY(name.contains(QStringLiteral("Kaminoonchou")));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(display->lblDescription)->text(QAccessible::Name),
        kanjiStones()[19].description);
}

void WindowsTest::copyPutsTheReadingOnTheClipboard() {
    readStone(37);
    frmDisplay *display = f->app->loadedDisplay();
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
    static int asked;
    static bool answers;
    asked = 0;
    answers = answered;
    setFrameExtentsQuery([](QWidget *) -> std::optional<QMargins> {
        ++asked;
        return answers ? std::optional(QMargins(4, 24, 6, 5)) : std::nullopt;
    });
    const QMargins frame = answered ? QMargins(4, 24, 6, 5) : QMargins();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize size : {QSize(300, 200), QSize(421, 317)}) {
        QWidget window;
        window.setFixedSize(size);
        centreOnScreen(&window);
        // Before it is shown, a window's position is that of its frame.
        const QRect framed(window.pos(), size.grownBy(frame));
        QVERIFY2(qAbs(framed.center().x() - screen.center().x()) <= 1 &&
                     qAbs(framed.center().y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("frame at %1,%2").arg(framed.x()).arg(framed.y())));
    }
    QCOMPARE(asked, answered ? 1 : 2);
    setFrameExtentsQuery(nullptr);
}

QTEST_MAIN(WindowsTest)
#include "test_windows.moc"
