#pragma once

#include "assets/image_list.h"
#include "banners.h"
#include "ui/panel.h"
#include "ui/picture_box.h"

#include <QMainWindow>

namespace kojiban {

class PageOpener;

// The main window: greets the user and starts a reading from the kanji picture.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(PageOpener &pages, const SharedPictures &pictures);

    // Idle: the kanji picture shows. Waiting: the "Please Wait" panel takes its place.
    void showIdle();
    void showWaiting();

    // The banner choice made at start-up: which of the two banners is in front.
    void applyBannerAction(BannerAction action) { banners_.apply(action); }
    // Where the keyboard goes when the window comes back: the kanji picture.
    QWidget *initialFocus() const;

signals:
    void drawRequested();
    void exitRequested();
    void aboutRequested();

private:
    PictureBox *kanjiPicture_;
    Panel *pleaseWaitPanel_;
    QLabel *pleaseWaitLabel_;
    BannerPair banners_;
};

} // namespace kojiban
