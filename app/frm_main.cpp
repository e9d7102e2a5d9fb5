#include "frm_main.h"

#include "ui/colours.h"

#include <QAction>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(6570, 4635);
constexpr Twips Frame2{20, 0, 6540, 615};
constexpr Twips Label61{0, 120, 6600, 465};
constexpr Twips Frame1{20, 600, 6540, 3255};
constexpr Twips Label5{1703, 240, 0, 0};
constexpr Twips Label4{713, 600, 0, 0};
constexpr Twips PicKanji{1650, 960, 3270, 1230};
constexpr Twips picMessage{1778, 2160, 3015, 495};
constexpr Twips pi{120, 120, 1545, 270}; // its text's size in the layout's own font
constexpr int shapeLefts[] = {1800, 2120, 2440, 2760};
constexpr int shapeTop = 240;
constexpr int shapeSize = 135;
constexpr Twips lblClickMessage{480, 2820, 5415, 315};
constexpr Twips Frame5{20, 3840, 6540, 780};
constexpr Twips banners{240, 120, 5985, 615};

} // namespace layout

frmMain::frmMain(modHelp &helpPages, const SharedPictures &pictures) {
    identifyWindow(this, "frmMain", pictures.programIcon());
    QWidget *client = addBlackClientArea(this, layout::client);

    Frame2 = addPanel(client, "Frame2", layout::Frame2, Qt::black);
    Label61 = addForumBanner(Frame2, layout::Label61, helpPages, pictures);

    Frame1 = addPanel(client, "Frame1", layout::Frame1, Qt::black);
    Label5 = addLabel(Frame1, "Label5", QStringLiteral("Welcome to the Japanese Kanji !"),
                      layout::Label5, verdana(8.25, true), colours::welcomeCyan);
    Label4 = addLabel(Frame1, "Label4",
                      QStringLiteral("Think about the Problem that has been worrying you"),
                      layout::Label4, verdana(8.25, true), colours::thinkGreen);

    PicKanji = new PictureBox(Frame1);
    place(PicKanji, "PicKanji", layout::PicKanji);
    PicKanji->makeClickable(pictures.hand(HandCursor::Shaded));
    PicKanji->setPicture(IMGKanji.ListImages(16));
    PicKanji->setAccessibleName(QStringLiteral("Draw a Kanji stone"));
    PicKanji->setAccessibleDescription(
        QStringLiteral("Think about the problem that has been worrying you, then press the Kanji "
                       "picture to draw a stone"));
    connect(PicKanji, &PictureBox::clicked, this, &frmMain::PicKanji_Click);

    picMessage = addPanel(Frame1, "picMessage", layout::picMessage, Qt::black);
    pi = addLabel(picMessage, "pi", QStringLiteral("Please Wait"), layout::pi, verdana(12, true),
                  Qt::red);
    int number = 1;
    for (int left : layout::shapeLefts) {
        auto *dot = new Circle(picMessage, Qt::red);
        place(dot, "", {left, layout::shapeTop, layout::shapeSize, layout::shapeSize});
        dot->setObjectName(QStringLiteral("shp%1").arg(number++));
    }
    // Told as the state of things when the pause begins, not as a window that opens. A status
    // is read out with what it holds: named as well, it would say "Please Wait" twice.
    picMessage->makeStatus();
    picMessage->hide();

    lblClickMessage = addLabel(Frame1, "lblClickMessage",
                               QStringLiteral("Take a Deep Breath And Click on the Kanji"),
                               layout::lblClickMessage, verdana(9, true), Qt::red);
    lblClickMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Frame5 = addPanel(client, "Frame5", layout::Frame5, Qt::black);
    banners = addBanners(Frame5, layout::banners, Qt::AlignHCenter, helpPages, pictures);

    const MenuBar menus = addMenuBar(this, helpPages,
                                     {.file = {{"mnuExit", QStringLiteral("E&xit")}},
                                      .updateCaption = QStringLiteral("Check for Software &Update"),
                                      .firstSeparator = "mnuHelp1",
                                      .secondSeparator = "mnuHelp2"});
    mnuFile = menus.mnuFile;
    mnuExit = menus.file[0];
    help = menus.help;
    mkmoney = menus.mkmoney;
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(help.mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);

    // The links come after the picture, which keeps the focus first.
    setTabOrder(PicKanji, Label61);
    setTabOrder(Label61, banners.lblFullBrand);
    setTabOrder(banners.lblFullBrand, banners.lblCobrand);

    makeFixedWindow(this);
    PicKanji->setFocus();
}

void frmMain::showIdle() {
    PicKanji->show();
    picMessage->hide();
    PicKanji->setFocus();
}

void frmMain::showWaiting() {
    // Sized to its text only now: measuring a font that nothing else uses would cost every
    // start-up, for a panel that many runs never show.
    pi->adjustSize();
    // The focus waits on the panel: hiding the picture must not hand it to a link, where a
    // key pressed during the pause would open a page and a screen reader would name the link.
    PicKanji->clearFocus();
    PicKanji->hide();
    picMessage->show();
    picMessage->setFocus();
}

} // namespace kojiban
