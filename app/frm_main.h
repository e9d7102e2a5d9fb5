#pragma once

#include "assets/image_list.h"
#include "promotions.h"

#include <QMainWindow>

namespace kojiban {

class modHelp;

// The main window: greets the user and starts a reading from the kanji picture.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(modHelp &help, const SharedPictures &pictures);

    // Idle: the kanji picture shows. Waiting: the "Please Wait" panel takes its place.
    void showIdle();
    void showWaiting();

    QFrame *Frame2;
    LinkLabel *Label61;
    QFrame *Frame1;
    QLabel *Label5;
    QLabel *Label4;
    PictureBox *PicKanji;
    Panel *picMessage;
    QLabel *pi;
    QLabel *lblClickMessage;
    QFrame *Frame5;
    BannerPair banners;
    // The stone pictures, picture n showing stone n.
    const ImageList IMGKanji = stonePictures();
    QMenu *mnuFile;
    QAction *mnuExit;
    HelpMenu help;
    QAction *mkmoney;

signals:
    void PicKanji_Click();
    void mnuExit_Click();
    void mnuAbout_Click();
};

} // namespace kojiban
