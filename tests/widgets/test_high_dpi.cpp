/*
 * Checks, under a device pixel ratio of 2, that the main window's client area and pictures keep
 * their logical sizes and positions while the pictures carry denser pixmaps; the stone picture
 * gets a 500 × 132 pixmap for a 252 × 68 box.
 */
#include "app_fixture.h"

#include "ui/picture_box.h"

using namespace kojiban;
using namespace kojiban::test;

// Run with QT_SCALE_FACTOR=2: the layout keeps its size, the pictures get their fine versions.
class HighDpiTest : public QObject {
    Q_OBJECT
private slots:
    void sameLayoutSharperPictures();
};

void HighDpiTest::sameLayoutSharperPictures() {
    // Fails at once unless the run set a scale factor of 2, since the sizes expected below hold
    // only there.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    AppFixture f;
    f.fake.random.values = {0.5f};
    f.app->start();
    MainWindow &main = f.app->mainWindow();
    QCOMPARE(main.centralWidget()->size(), QSize(438, 309));
    QCOMPARE(child<PictureBox>(main, "kanjiPicture")->geometry(), QRect(110, 64, 218, 82));
    QCOMPARE(child<PictureBox>(main, "kanjiPicture")->pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(child<PictureBox>(main, "kanjiPicture")->pixmap().size(), QSize(432, 160));

    f.read(0.39f); // stone 20
    ResultWindow *display = f.app->loadedResultWindow();
    QCOMPARE(child<PictureBox>(display, "stonePicture")->size(), QSize(252, 68));
    QCOMPARE(child<PictureBox>(display, "stonePicture")->pixmap().size(), QSize(500, 132));
    QCOMPARE(iconPictures().picture(1).size(), QSize(64, 64));
}

QTEST_MAIN(HighDpiTest)
#include "test_high_dpi.moc"
