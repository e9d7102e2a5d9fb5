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

class PageOpener;

LinkLabel *addForumBanner(QWidget *forumPanel, const Twips &where, PageOpener &pages,
                          const SharedPictures &pictures);

struct BannerPair {
    LinkLabel *fullBrandBanner;
    LinkLabel *coBrandBanner;

    // Exactly one of the two can be seen and clicked.
    void bringToFront(LinkLabel *banner);
    void apply(BannerAction action);
};

// Both banners at `where`, the full-branding one in front.
BannerPair addBanners(QWidget *bannerPanel, const Twips &where, Qt::Alignment alignment,
                      PageOpener &pages, const SharedPictures &pictures);

struct HelpMenu {
    QMenu *helpMenu;
    QAction *onlineHelpAction;
    QAction *visitAction;
    QAction *updateAction;
    QAction *aboutAction;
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
    QMenu *fileMenu;
    // The File menu's items, in the order given.
    QList<QAction *> file;
    HelpMenu help;
    // The top-level item that is never available to the user.
    QAction *makeMoneyAction;
};

// The window's menu bar: File, Help and "Make Money Online".
MenuBar addMenuBar(QMainWindow *window, PageOpener &pages, const MenuBarItems &items);

} // namespace kojiban
