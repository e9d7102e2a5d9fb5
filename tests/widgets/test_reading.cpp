/*
 * Drives a full reading through the application fixture: a click on the main window's picture
 * starts a pause that shows a please-wait panel. Once the faked clock has moved three seconds, the
 * main window is hidden and a freshly loaded result window shows the stone drawn from the faked
 * random value. Each test function gets a new AppFixture from init, seeded with one value for the
 * banner chosen at start-up, and cleanup destroys it, so no window or faked state carries over.
 * The pause is stepped either with read, which runs a callback once inside it, or with drivePause,
 * which takes a starting action and a step called repeatedly while the pause lasts. The remaining
 * tests check what may happen during the pause (menus, links, leaving, an About box, an open menu)
 * and the way back.
 */
#include "app_fixture.h"

#include "links/page_catalogue.h"
#include "oracle/kanji_table.h"
#include "ui/link_label.h"
#include "ui/panel.h"
#include "ui/picture_box.h"

#include <QMenu>
#include <QPushButton>

using namespace kojiban;
using namespace kojiban::test;

class ReadingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pleaseWaitThenTheDrawnStone_data();
    void pleaseWaitThenTheDrawnStone();
    void resultComesNoEarlierThanThreeSeconds();
    void menusWorkDuringThePause();
    void leavingDuringThePauseAbandonsTheReading_data();
    void leavingDuringThePauseAbandonsTheReading();
    void aboutBoxHoldsThePause();
    void openMenuHoldsTheEndOfThePause();
    void backReturnsToTheIdleMainWindow_data();
    void backReturnsToTheIdleMainWindow();
    void everyReadingLoadsTheResultWindowAfresh();

private:
    std::unique_ptr<AppFixture> f;
};

void ReadingTest::init() {
    f = std::make_unique<AppFixture>();
    f->fake.random.values = {0.5f}; // the banner choice at start-up
    f->app->start();
}

void ReadingTest::cleanup() {
    f.reset();
}

void ReadingTest::pleaseWaitThenTheDrawnStone_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("stone");
    QTest::addColumn<QSize>("boxSize");
    QTest::newRow("r = 0") << 0.0f << 1 << QSize(220, 82);
    QTest::newRow("stone 20 is wider and lower") << 0.39f << 20 << QSize(252, 68);
    QTest::newRow("stone 35 is It") << 0.69f << 35 << QSize(218, 82);
    QTest::newRow("largest float below 1") << std::nextafter(1.0f, 0.0f) << 50 << QSize(222, 82);
}

void ReadingTest::pleaseWaitThenTheDrawnStone() {
    QFETCH(float, r);
    QFETCH(int, stone);
    QFETCH(QSize, boxSize);
    MainWindow *main = f->app->loadedMainWindow();
    // Set inside the callback, so the test fails if read finished without ever running it during
    // the pause.
    bool checkedDuringPause = false;
    f->read(r, [&] {
        checkedDuringPause = true;
        QVERIFY(main->isVisible());
        QVERIFY(child<PictureBox>(main, "kanjiPicture")->isHidden());
        QVERIFY(child<Panel>(main, "pleaseWaitPanel")->isVisible());
        QCOMPARE(child<QLabel>(main, "pleaseWaitLabel")->text(), QStringLiteral("Please Wait"));
        // The result window is loaded only after the pause ends, not prepared during it.
        QVERIFY(!f->app->loadedResultWindow());
    });
    QVERIFY(checkedDuringPause);

    // Stones are numbered from 1, the table from 0.
    const KanjiStone &expected = kanjiStones()[stone - 1];
    ResultWindow *display = f->app->loadedResultWindow();
    QVERIFY(AppFixture::shown(display));
    QVERIFY(!main->isVisible());
    QCOMPARE(f->drawnStone(), stone);
    QCOMPARE(child<QLabel>(display, "englishNameLabel")->text(), expected.englishName);
    QCOMPARE(child<QLabel>(display, "japaneseNameLabel")->text(), expected.japaneseName);
    QCOMPARE(child<QLabel>(display, "descriptionLabel")->text(), expected.description);
    // The box takes the picture's size plus its border and keeps its top-left corner.
    QCOMPARE(child<PictureBox>(display, "stonePicture")->geometry(),
             QRect(QPoint(177, 40), boxSize));
    // QPixmap has no equality operator; comparing QImages compares the pixels.
    QCOMPARE(child<PictureBox>(display, "stonePicture")->pixmap().toImage(),
             stonePictures().picture(stone).toImage());
    // The closing screen was loaded on the way, but never left on the screen.
    QVERIFY(f->app->loadedClosingScreen());
    QVERIFY(!f->app->loadedClosingScreen()->isVisible());
    // A null windowHandle means no native window was made for it, so it was not shown even for a
    // moment.
    QVERIFY(!f->app->loadedClosingScreen()->windowHandle());
}

void ReadingTest::resultComesNoEarlierThanThreeSeconds() {
    int ticks = 0;
    bool earlyResult = false;
    f->drivePause([&] { f->clickKanji(); },
                  [&] {
                      // The first step moves the faked clock to 2999 ms and checks that no result
                      // exists yet; the second adds the last millisecond, and ticks ending at 2
                      // shows the pause ended on that step and drivePause stopped calling.
                      if (ticks++ == 0) {
                          f->fake.clock.advance(2999ms);
                          earlyResult = f->app->loadedResultWindow();
                      } else {
                          f->fake.clock.advance(1ms);
                      }
                  });
    QVERIFY(!earlyResult);
    QCOMPARE(ticks, 2);
    QVERIFY(AppFixture::shown(f->app->loadedResultWindow()));
}

void ReadingTest::menusWorkDuringThePause() {
    // The Help item and the forum banner are both used while the pause runs; both pages must be
    // opened in that order, and the reading must still end with its result window.
    f->read(0.0f, [&] {
        child<QAction>(f->app->mainWindow(), "onlineHelpAction")->trigger();
        child<LinkLabel>(f->app->mainWindow(), "forumBanner")->clicked();
    });
    QCOMPARE(f->fake.urls.opened,
             (QList<QUrl>{pageUrl(Page::HelpWebPage), pageUrl(Page::HomePage)}));
    QVERIFY(AppFixture::shown(f->app->loadedResultWindow()));
}

void ReadingTest::leavingDuringThePauseAbandonsTheReading_data() {
    QTest::addColumn<bool>("beforeThePause");
    QTest::newRow("during the pause") << false;
    // The click is still on its way to the reading when the window goes.
    QTest::newRow("between the click and the pause") << true;
}

void ReadingTest::leavingDuringThePauseAbandonsTheReading() {
    QFETCH(bool, beforeThePause);
    // The QPointer turns null once the window object is destroyed, so leave may be called on every
    // step without touching a deleted window.
    QPointer<MainWindow> main = f->app->loadedMainWindow();
    auto leave = [&] {
        if (main)
            main->close();
    };
    // Queued after the start-up banner's value, for the draw this reading would make.
    f->fake.random.values.push_back(0.0f);
    f->drivePause(
        [&] {
            f->clickKanji();
            if (beforeThePause)
                leave();
        },
        [&] {
            leave();
            // Three seconds is what would end the pause; the checks below show no result came of
            // it.
            f->fake.clock.advance(3s);
        });
    QVERIFY(!f->app->loadedMainWindow());
    QVERIFY(!f->app->loadedResultWindow());
    QVERIFY(AppFixture::shown(f->app->loadedClosingScreen()));
    // The test expects drawnStone to stay 0: the abandoned reading never drew.
    QCOMPARE(f->drawnStone(), 0);
}

void ReadingTest::aboutBoxHoldsThePause() {
    bool opened = false;
    bool heldWhileOpen = false;
    f->drivePause([&] { f->clickKanji(); },
                  [&] {
                      // Only the first step opens the box; later steps do nothing.
                      if (opened)
                          return;
                      opened = true;
                      // Queued before the About action is triggered, because trigger returns only
                      // after the box has closed; this lambda is what runs while the box is up.
                      QTimer::singleShot(0, [&] {
                          AboutBox *about = f->app->loadedAbout();
                          QVERIFY(about && about->isVisible());
                          f->fake.clock.advance(10s); // the time runs out while the box is open
                          AppFixture::settle();
                          // Ten seconds is well past the three-second pause, so a result window
                          // here would mean the box did not hold it.
                          heldWhileOpen = !f->app->loadedResultWindow();
                          child<QPushButton>(about, "okButton")->click();
                      });
                      child<QAction>(f->app->mainWindow(), "aboutAction")->trigger();
                  });

    QVERIFY(opened);
    QVERIFY(heldWhileOpen);
    QVERIFY(!f->app->loadedAbout());
    // Nothing moved the clock after the box closed: the result followed at once.
    QVERIFY(AppFixture::shown(f->app->loadedResultWindow()));
}

void ReadingTest::openMenuHoldsTheEndOfThePause() {
    MainWindow &main = f->app->mainWindow();
    bool opened = false;
    bool heldWhileOpen = false;
    QTimer driver;
    // A zero-interval timer fires on each pass of the event loop; it waits until the reading is in
    // progress, then acts once.
    connect(&driver, &QTimer::timeout, [&] {
        if (opened || !f->app->readingFlow().inProgress())
            return;
        // Inside the pause: the time runs out while a menu of the main window is open.
        opened = true;
        child<QMenu>(main, "fileMenu")->popup(main.mapToGlobal(QPoint(10, 10)));
        f->fake.clock.advance(10s);
        // popup does not block, so the check and the hide are queued to run after the menu has had
        // a pass of the event loop.
        QTimer::singleShot(0, [&] {
            heldWhileOpen =
                !f->app->loadedResultWindow() && child<QMenu>(main, "fileMenu")->isVisible();
            child<QMenu>(main, "fileMenu")->hide();
        });
    });
    driver.start(0);
    QTest::mouseClick(child<PictureBox>(main, "kanjiPicture"), Qt::LeftButton);
    AppFixture::settle();

    QVERIFY(opened);
    QVERIFY(heldWhileOpen);
    // The result may need further event processing after the menu hides, so the check is retried.
    QTRY_VERIFY(AppFixture::shown(f->app->loadedResultWindow()));
}

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    // Counts Show events only; returning false passes every event on, so the window behaves as it
    // would without the filter.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

namespace {

// Four ways of pressing Back; EnterAtFirst relies on Back having the focus when the result window
// appears.
enum class GoBack { Button, Menu, AltB, EnterAtFirst };

} // namespace

void ReadingTest::backReturnsToTheIdleMainWindow_data() {
    QTest::addColumn<GoBack>("how");
    QTest::newRow("Back button") << GoBack::Button;
    QTest::newRow("File Back") << GoBack::Menu;
    QTest::newRow("Alt+B") << GoBack::AltB;
    QTest::newRow("Enter at first") << GoBack::EnterAtFirst;
}

void ReadingTest::backReturnsToTheIdleMainWindow() {
    QFETCH(GoBack, how);
    f->read(0.0f);
    ResultWindow *display = f->app->loadedResultWindow();
    // It takes the keyboard from the main window it replaces, on Back.
    QVERIFY(QTest::qWaitForWindowActive(display));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(display, "backButton"));
    // Shown and hidden again within Back, the closing screen would be mapped and unmapped, and
    // a window manager may leave it up.
    const ShowCounter closingScreen(f->app->loadedClosingScreen());
    switch (how) {
    case GoBack::Button:
        QTest::mouseClick(child<QPushButton>(display, "backButton"), Qt::LeftButton);
        break;
    case GoBack::Menu:
        child<QAction>(display, "backAction")->trigger();
        break;
    case GoBack::AltB:
        QTest::keyClick(display, Qt::Key_B, Qt::AltModifier);
        break;
    case GoBack::EnterAtFirst:
        // Sent to whatever has the focus, checked above to be the Back button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    default:
        QFAIL("no such way back");
    }
    // An access key presses its button the way a click does, a moment later.
    QTRY_VERIFY(!f->app->loadedResultWindow());

    MainWindow *main = f->app->loadedMainWindow();
    QVERIFY(AppFixture::shown(main));
    QVERIFY(child<PictureBox>(main, "kanjiPicture")->isVisible());
    QVERIFY(child<Panel>(main, "pleaseWaitPanel")->isHidden());
    QVERIFY(!f->app->loadedResultWindow());
    QVERIFY(!f->app->loadedClosingScreen()->isVisible());
    // Zero shows since the counter was attached: Back must not show the closing screen even
    // briefly.
    QCOMPARE(closingScreen.shows, 0);
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(QApplication::focusWidget(), child<PictureBox>(main, "kanjiPicture"));
    // No exit status was recorded, so Back did not end the process.
    QVERIFY(f->fake.processExit.statuses.isEmpty());
}

void ReadingTest::everyReadingLoadsTheResultWindowAfresh() {
    // 0.39 draws stone 20, whose picture box is 252 × 68, unlike stone 1's 220 × 82 checked below,
    // so a reused window with stale content would fail.
    f->read(0.39f);
    QPointer<ResultWindow> first = f->app->loadedResultWindow();
    first->move(first->pos() + QPoint(40, 30)); // the user moves it
    child<QPushButton>(first, "backButton")->click();
    AppFixture::settle();
    // The QPointer going null shows Back destroyed the first result window rather than hiding it.
    QVERIFY(!first);

    f->read(0.0f);
    ResultWindow *second = f->app->loadedResultWindow();
    QVERIFY(AppFixture::shown(second));
    QCOMPARE(child<QLabel>(second, "englishNameLabel")->text(), QStringLiteral("Actor"));
    QCOMPARE(child<PictureBox>(second, "stonePicture")->size(), QSize(220, 82));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred before the window frame is known: allow for its border.
    QVERIFY(qAbs(second->frameGeometry().center().x() - screen.center().x()) <= 4);
    // Whatever the main window shows, the result window offers full branding.
    QVERIFY(child<LinkLabel>(second, "fullBrandBanner")->isVisible());
    QVERIFY(!child<LinkLabel>(second, "coBrandBanner")->isVisible());
}

QTEST_MAIN(ReadingTest)
#include "test_reading.moc"
