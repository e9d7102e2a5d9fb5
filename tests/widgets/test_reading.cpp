#include "app_fixture.h"

#include "links/page_catalogue.h"
#include "oracle/kanji_table.h"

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
    f->app->StartApplication();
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
    frmMain *main = f->app->loadedMain();
    bool checkedDuringPause = false;
    f->read(r, [&] {
        checkedDuringPause = true;
        QVERIFY(main->isVisible());
        QVERIFY(main->PicKanji->isHidden());
        QVERIFY(main->picMessage->isVisible());
        QCOMPARE(main->pi->text(), QStringLiteral("Please Wait"));
        QVERIFY(!f->app->loadedDisplay());
    });
    QVERIFY(checkedDuringPause);

    const KanjiStone &expected = kanjiStones()[stone - 1];
    frmDisplay *display = f->app->loadedDisplay();
    QVERIFY(AppFixture::shown(display));
    QVERIFY(!main->isVisible());
    QCOMPARE(f->app->kanji().intKanjiNumber, stone);
    QCOMPARE(display->lblEnglishName->text(), expected.englishName);
    QCOMPARE(display->lblJapaneseNme->text(), expected.japaneseName);
    QCOMPARE(display->lblDescription->text(), expected.description);
    // The box takes the picture's size plus its border and keeps its top-left corner.
    QCOMPARE(display->picResult->geometry(), QRect(QPoint(177, 40), boxSize));
    QCOMPARE(display->picResult->pixmap().toImage(), stonePictures().ListImages(stone).toImage());
    // The closing screen was loaded on the way, but never left on the screen.
    QVERIFY(f->app->loadedNagScreen());
    QVERIFY(!f->app->loadedNagScreen()->isVisible());
    QVERIFY(!f->app->loadedNagScreen()->windowHandle());
}

void ReadingTest::resultComesNoEarlierThanThreeSeconds() {
    int ticks = 0;
    bool earlyResult = false;
    f->drivePause([&] { f->clickKanji(); },
                  [&] {
                      if (ticks++ == 0) {
                          f->fake.clock.advance(2999ms);
                          earlyResult = f->app->loadedDisplay();
                      } else {
                          f->fake.clock.advance(1ms);
                      }
                  });
    QVERIFY(!earlyResult);
    QCOMPARE(ticks, 2);
    QVERIFY(AppFixture::shown(f->app->loadedDisplay()));
}

void ReadingTest::menusWorkDuringThePause() {
    f->read(0.0f, [&] {
        f->app->main().help.mnuOnline->trigger();
        f->app->main().Label61->clicked();
    });
    QCOMPARE(f->fake.urls.opened,
             (QList<QUrl>{pageUrl(Page::HelpWebPage), pageUrl(Page::HomePage)}));
    QVERIFY(AppFixture::shown(f->app->loadedDisplay()));
}

void ReadingTest::leavingDuringThePauseAbandonsTheReading_data() {
    QTest::addColumn<bool>("beforeThePause");
    QTest::newRow("during the pause") << false;
    // The click is still on its way to the reading when the window goes.
    QTest::newRow("between the click and the pause") << true;
}

void ReadingTest::leavingDuringThePauseAbandonsTheReading() {
    QFETCH(bool, beforeThePause);
    QPointer<frmMain> main = f->app->loadedMain();
    auto leave = [&] {
        if (main)
            main->close();
    };
    f->fake.random.values.push_back(0.0f);
    f->drivePause(
        [&] {
            f->clickKanji();
            if (beforeThePause)
                leave();
        },
        [&] {
            leave();
            f->fake.clock.advance(3s);
        });
    QVERIFY(!f->app->loadedMain());
    QVERIFY(!f->app->loadedDisplay());
    QVERIFY(AppFixture::shown(f->app->loadedNagScreen()));
    QCOMPARE(f->app->kanji().intKanjiNumber, 0);
}

void ReadingTest::aboutBoxHoldsThePause() {
    bool opened = false;
    bool heldWhileOpen = false;
    f->drivePause([&] { f->clickKanji(); },
                  [&] {
                      if (opened)
                          return;
                      opened = true;
                      QTimer::singleShot(0, [&] {
                          frmAbout *about = f->app->loadedAbout();
                          QVERIFY(about && about->isVisible());
                          f->fake.clock.advance(10s); // the time runs out while the box is open
                          AppFixture::settle();
                          heldWhileOpen = !f->app->loadedDisplay();
                          about->cmdOK->click();
                      });
                      f->app->main().help.mnuAbout->trigger();
                  });

    QVERIFY(opened);
    QVERIFY(heldWhileOpen);
    QVERIFY(!f->app->loadedAbout());
    // Nothing moved the clock after the box closed: the result followed at once.
    QVERIFY(AppFixture::shown(f->app->loadedDisplay()));
}

void ReadingTest::openMenuHoldsTheEndOfThePause() {
    frmMain &main = f->app->main();
    bool opened = false;
    bool heldWhileOpen = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        if (opened || !f->app->readingFlow().inProgress())
            return;
        // Inside the pause: the time runs out while a menu of the main window is open.
        opened = true;
        main.mnuFile->popup(main.mapToGlobal(QPoint(10, 10)));
        f->fake.clock.advance(10s);
        QTimer::singleShot(0, [&] {
            heldWhileOpen = !f->app->loadedDisplay() && main.mnuFile->isVisible();
            main.mnuFile->hide();
        });
    });
    driver.start(0);
    QTest::mouseClick(main.PicKanji, Qt::LeftButton);
    AppFixture::settle();

    QVERIFY(opened);
    QVERIFY(heldWhileOpen);
    QTRY_VERIFY(AppFixture::shown(f->app->loadedDisplay()));
}

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

namespace {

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
    frmDisplay *display = f->app->loadedDisplay();
    // It takes the keyboard from the main window it replaces, on Back.
    QVERIFY(QTest::qWaitForWindowActive(display));
    QCOMPARE(QApplication::focusWidget(), display->cmdOK);
    // Shown and hidden again within Back, the closing screen would be mapped and unmapped, and
    // a window manager may leave it up.
    const ShowCounter closingScreen(f->app->loadedNagScreen());
    switch (how) {
    case GoBack::Button:
        QTest::mouseClick(display->cmdOK, Qt::LeftButton);
        break;
    case GoBack::Menu:
        display->mnuFileBack->trigger();
        break;
    case GoBack::AltB:
        QTest::keyClick(display, Qt::Key_B, Qt::AltModifier);
        break;
    case GoBack::EnterAtFirst:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    default:
        QFAIL("no such way back");
    }
    // An access key presses its button the way a click does, a moment later.
    QTRY_VERIFY(!f->app->loadedDisplay());

    frmMain *main = f->app->loadedMain();
    QVERIFY(AppFixture::shown(main));
    QVERIFY(main->PicKanji->isVisible());
    QVERIFY(main->picMessage->isHidden());
    QVERIFY(!f->app->loadedDisplay());
    QVERIFY(!f->app->loadedNagScreen()->isVisible());
    QCOMPARE(closingScreen.shows, 0);
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(QApplication::focusWidget(), main->PicKanji);
    QVERIFY(f->fake.processExit.statuses.isEmpty());
}

void ReadingTest::everyReadingLoadsTheResultWindowAfresh() {
    f->read(0.39f);
    QPointer<frmDisplay> first = f->app->loadedDisplay();
    first->move(first->pos() + QPoint(40, 30)); // the user moves it
    first->cmdOK->click();
    AppFixture::settle();
    QVERIFY(!first);

    f->read(0.0f);
    frmDisplay *second = f->app->loadedDisplay();
    QVERIFY(AppFixture::shown(second));
    QCOMPARE(second->lblEnglishName->text(), QStringLiteral("Actor"));
    QCOMPARE(second->picResult->size(), QSize(220, 82));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred before the window frame is known: allow for its border.
    QVERIFY(qAbs(second->frameGeometry().center().x() - screen.center().x()) <= 4);
    // Whatever the main window shows, the result window offers full branding.
    QVERIFY(second->banners.lblFullBrand->isVisible());
    QVERIFY(!second->banners.lblCobrand->isVisible());
}

QTEST_MAIN(ReadingTest)
#include "test_reading.moc"
