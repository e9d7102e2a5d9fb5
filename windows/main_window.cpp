#include "main_window.h"

#include "menu_bar.h"
#include "ui/circle.h"
#include "ui/colours.h"
#include "ui/fonts.h"
#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/placement.h"
#include "ui/twips.h"
#include "ui/window_setup.h"

#include <QAction>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(6570, 4635);
constexpr Twips forumPanel{20, 0, 6540, 615};
constexpr Twips forumBanner{0, 120, 6600, 465};
constexpr Twips oraclePanel{20, 600, 6540, 3255};
constexpr Twips welcomeLabel{1703, 240, 0, 0};
constexpr Twips thinkLabel{713, 600, 0, 0};
constexpr Twips kanjiPicture{1650, 960, 3270, 1230};
constexpr Twips pleaseWaitPanel{1778, 2160, 3015, 495};
constexpr Twips pleaseWaitLabel{120, 120, 1545, 270}; // its text's size in the layout's own font
constexpr int dotLefts[] = {1800, 2120, 2440, 2760};
constexpr int dotTop = 240;
constexpr int dotSize = 135;
constexpr Twips clickPromptLabel{480, 2820, 5415, 315};
constexpr Twips bannerPanel{20, 3840, 6540, 780};
constexpr Twips banners{240, 120, 5985, 615};

} // namespace layout

MainWindow::MainWindow(PageOpener &pages, const SharedPictures &pictures) {
    identifyWindow(this, "mainWindow", pictures.programIcon());
    QWidget *client = addBlackClientArea(this, layout::client);

    QFrame *forumPanel = addPanel(client, "forumPanel", layout::forumPanel, Qt::black);
    LinkLabel *forumBanner = addForumBanner(forumPanel, layout::forumBanner, pages, pictures);

    QFrame *oraclePanel = addPanel(client, "oraclePanel", layout::oraclePanel, Qt::black);
    addLabel(oraclePanel, "welcomeLabel", QStringLiteral("Welcome to the Japanese Kanji !"),
             layout::welcomeLabel, verdana(8.25, true), colours::welcomeCyan);
    addLabel(oraclePanel, "thinkLabel",
             QStringLiteral("Think about the Problem that has been worrying you"),
             layout::thinkLabel, verdana(8.25, true), colours::thinkGreen);

    kanjiPicture_ = new PictureBox(oraclePanel);
    place(kanjiPicture_, "kanjiPicture", layout::kanjiPicture);
    kanjiPicture_->makeClickable(pictures.hand(HandCursor::Shaded));
    kanjiPicture_->setPicture(pictures.stonePicture(16));
    kanjiPicture_->setAccessibleName(QStringLiteral("Draw a Kanji stone"));
    kanjiPicture_->setAccessibleDescription(
        QStringLiteral("Think about the problem that has been worrying you, then press the Kanji "
                       "picture to draw a stone"));
    connect(kanjiPicture_, &PictureBox::clicked, this, &MainWindow::drawRequested);

    pleaseWaitPanel_ = addPanel(oraclePanel, "pleaseWaitPanel", layout::pleaseWaitPanel, Qt::black);
    pleaseWaitLabel_ = addLabel(pleaseWaitPanel_, "pleaseWaitLabel", QStringLiteral("Please Wait"),
                                layout::pleaseWaitLabel, verdana(12, true), Qt::red);
    for (int left : layout::dotLefts)
        place(new Circle(pleaseWaitPanel_, Qt::red), "waitingDot",
              {left, layout::dotTop, layout::dotSize, layout::dotSize});
    // Told as the state of things when the pause begins, not as a window that opens. A status
    // is read out with what it holds: named as well, it would say "Please Wait" twice.
    pleaseWaitPanel_->makeStatus();
    pleaseWaitPanel_->hide();

    QLabel *clickPromptLabel = addLabel(oraclePanel, "clickPromptLabel",
                                        QStringLiteral("Take a Deep Breath And Click on the Kanji"),
                                        layout::clickPromptLabel, verdana(9, true), Qt::red);
    clickPromptLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    QFrame *bannerPanel = addPanel(client, "bannerPanel", layout::bannerPanel, Qt::black);
    banners_ = addBanners(bannerPanel, layout::banners, Qt::AlignHCenter, pages, pictures);

    const MenuBar menus = addMenuBar(this, pages,
                                     {.file = {{"exitAction", QStringLiteral("E&xit")}},
                                      .updateCaption = QStringLiteral("Check for Software &Update"),
                                      .firstSeparator = "updateSeparator",
                                      .secondSeparator = "aboutSeparator"});
    connect(menus.file[0], &QAction::triggered, this, &MainWindow::exitRequested);
    connect(menus.help.aboutAction, &QAction::triggered, this, &MainWindow::aboutRequested);

    // The links come after the picture, which keeps the focus first.
    setTabOrder(kanjiPicture_, forumBanner);
    setTabOrder(forumBanner, banners_.fullBrandBanner);
    setTabOrder(banners_.fullBrandBanner, banners_.coBrandBanner);

    makeFixedWindow(this);
    kanjiPicture_->setFocus();
}

QWidget *MainWindow::initialFocus() const {
    return kanjiPicture_;
}

void MainWindow::showIdle() {
    kanjiPicture_->show();
    pleaseWaitPanel_->hide();
    kanjiPicture_->setFocus();
}

void MainWindow::showWaiting() {
    // Sized to its text only now: measuring a font that nothing else uses would cost every
    // start-up, for a panel that many runs never show.
    pleaseWaitLabel_->adjustSize();
    // The focus waits on the panel: hiding the picture must not hand it to a link, where a
    // key pressed during the pause would open a page and a screen reader would name the link.
    kanjiPicture_->clearFocus();
    kanjiPicture_->hide();
    pleaseWaitPanel_->show();
    pleaseWaitPanel_->setFocus();
}

} // namespace kojiban
