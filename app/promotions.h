#pragma once

// The bars that the main and the result window share: the forum line at the top, the two stacked
// promotional banners at the bottom and the Help menu.

#include "links/banner_choice.h"
#include "ui_kit.h"

class QAction;
class QMenu;
class QMenuBar;

namespace kojiban {

class modHelp;

LinkLabel *addForumBanner(QWidget *frame2, const Twips &where, modHelp &help);

struct BannerPair {
    LinkLabel *lblFullBrand;
    LinkLabel *lblCobrand;

    // Exactly one of the two can be seen and clicked.
    void bringToFront(LinkLabel *banner);
    void apply(BannerAction action);
};

// Both banners at `where`, the full-branding one in front.
BannerPair addBanners(QWidget *frame5, const Twips &where, Qt::Alignment alignment, modHelp &help);

struct HelpMenu {
    QMenu *mnuHelp;
    QAction *mnuOnline;
    QAction *mnuVisit;
    QAction *mnuUpdate;
    QAction *mnuAbout;
};

// `separatorNames` name the two separator lines, which differ between the windows.
HelpMenu addHelpMenu(QMenuBar *bar, modHelp &help, const QString &updateCaption,
                     const char *firstSeparator, const char *secondSeparator);

// The top-level item that is never available to the user.
QAction *addMakeMoney(QMenuBar *bar, modHelp &help);

} // namespace kojiban
