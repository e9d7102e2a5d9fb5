#pragma once

// The bars that the main and the result window share: the forum line at the top, the two stacked
// promotional banners at the bottom and the menu bar.

#include "assets/image_list.h"
#include "links/banner_choice.h"
#include "ui/ui_kit.h"

#include <QList>

class QAction;
class QMenu;
class QMainWindow;

namespace kojiban {

class modHelp;

LinkLabel *addForumBanner(QWidget *frame2, const Twips &where, modHelp &help,
                          const SharedPictures &pictures);

struct BannerPair {
    LinkLabel *lblFullBrand;
    LinkLabel *lblCobrand;

    // Exactly one of the two can be seen and clicked.
    void bringToFront(LinkLabel *banner);
    void apply(BannerAction action);
};

// Both banners at `where`, the full-branding one in front.
BannerPair addBanners(QWidget *frame5, const Twips &where, Qt::Alignment alignment, modHelp &help,
                      const SharedPictures &pictures);

struct HelpMenu {
    QMenu *mnuHelp;
    QAction *mnuOnline;
    QAction *mnuVisit;
    QAction *mnuUpdate;
    QAction *mnuAbout;
};

struct MenuItem {
    const char *name;
    QString caption;
};

// What differs between the two windows' menus.
struct MenuBarItems {
    QList<MenuItem> file;
    QString updateCaption;
    // The names of the Help menu's two separator lines.
    const char *firstSeparator;
    const char *secondSeparator;
};

struct MenuBar {
    QMenu *mnuFile;
    // The File menu's items, in the order given.
    QList<QAction *> file;
    HelpMenu help;
    // The top-level item that is never available to the user.
    QAction *mkmoney;
};

// The window's menu bar: File, Help and "Make Money Online".
MenuBar addMenuBar(QMainWindow *window, modHelp &help, const MenuBarItems &items);

} // namespace kojiban
