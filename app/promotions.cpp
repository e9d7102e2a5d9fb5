/*
 * These functions build the parts that the main and result windows share and connect their clicks
 * to modHelp's page-opening methods. addForumBanner makes the top link line. addBanners places two
 * link labels at the same spot, and BannerPair's bringToFront and apply keep one shown and the
 * other hidden. addMenuBar builds the File menu from the caller's items, then the Help menu and
 * the disabled "Make Money Online" item. Every lambda captures the modHelp by reference, so it
 * must outlive the widgets. The returned structs hold plain pointers to widgets that their Qt
 * parents own.
 */
#include "promotions.h"

#include "links/page_catalogue.h"
#include "ui/colours.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kojiban {

LinkLabel *addForumBanner(QWidget *frame2, const Twips &where, modHelp &help,
                          const SharedPictures &pictures) {
    auto *label = addLink(frame2, "Label61", forumBannerCaption(), where, verdana(8.25, true, true),
                          colours::linkPink, pictures.hand(HandCursor::Plain));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // The line is a little wider than its strip on the main window; wrapped within the strip, no
    // word is cut off at the edge.
    label->resize(std::min(label->width(), frame2->width() - label->x()), label->height());
    QObject::connect(label, &LinkLabel::clicked, [&help] { help.OpenHomePage(); });
    return label;
}

// The other banner is hidden, not just covered, so it can neither be seen nor clicked.
void BannerPair::bringToFront(LinkLabel *banner) {
    LinkLabel *other = banner == lblFullBrand ? lblCobrand : lblFullBrand;
    banner->show();
    banner->raise();
    other->hide();
}

// Any other BannerAction leaves the pair as it is.
void BannerPair::apply(BannerAction action) {
    if (action == BannerAction::CoBrandToFront)
        bringToFront(lblCobrand);
    else if (action == BannerAction::FullBrandToFront)
        bringToFront(lblFullBrand);
}

// Both labels get the same geometry, so only the one raised and shown is visible. The
// full-branding banner is brought to front last.
BannerPair addBanners(QWidget *frame5, const Twips &where, Qt::Alignment alignment, modHelp &help,
                      const SharedPictures &pictures) {
    // Opaque, so that the banner in front hides the one behind. Their ground is the menu text
    // colour of the light palette, dark like the frame around them, whatever the desktop's menus
    // look like.
    const QColor ground = designPalette().color(QPalette::Text);
    auto make = [&](const char *name, const QString &caption, HandCursor cursor) {
        auto *label = addLink(frame5, name, caption, where, verdana(8.25, true, true),
                              colours::linkPink, pictures.hand(cursor));
        label->setAlignment(alignment | Qt::AlignTop);
        label->setWordWrap(true);
        setBackground(label, ground);
        return label;
    };
    BannerPair pair{make("lblFullBrand", fullBrandCaption(), HandCursor::Shaded),
                    make("lblCobrand", coBrandCaption(), HandCursor::Plain)};
    QObject::connect(pair.lblFullBrand, &LinkLabel::clicked,
                     [&help] { help.OpenFullyBrandedPage(); });
    QObject::connect(pair.lblCobrand, &LinkLabel::clicked, [&help] { help.OpenCoBrandPage(); });
    pair.bringToFront(pair.lblFullBrand);
    return pair;
}

namespace {

// The separator names come from the items, so each window keeps its own names. About is left
// unconnected here: the window connects help.mnuAbout to its own signal.
HelpMenu addHelpMenu(QMenuBar *bar, modHelp &help, const MenuBarItems &items) {
    HelpMenu menu{};
    menu.mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    menu.mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    auto item = [&](const char *name, const QString &caption) {
        QAction *action = menu.mnuHelp->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    menu.mnuOnline = item("mnuOnline", QStringLiteral("&Online Help"));
    menu.mnuVisit = item("mnuVisit", QStringLiteral("&Visit Us Online"));
    menu.mnuHelp->addSeparator()->setObjectName(QLatin1String(items.firstSeparator));
    menu.mnuUpdate = item("mnuUpdate", items.updateCaption);
    menu.mnuHelp->addSeparator()->setObjectName(QLatin1String(items.secondSeparator));
    menu.mnuAbout = item("mnuAbout", QStringLiteral("&About Software"));
    QObject::connect(menu.mnuOnline, &QAction::triggered, [&help] { help.OpenHelpWebPage(); });
    QObject::connect(menu.mnuVisit, &QAction::triggered, [&help] { help.OpenHomePage(); });
    QObject::connect(menu.mnuUpdate, &QAction::triggered, [&help] { help.OpenDownloadWebPage(); });
    return menu;
}

// The item is connected even though it starts disabled, so enabling it would make it open the
// fully branded page.
QAction *addMakeMoney(QMenuBar *bar, modHelp &help) {
    QAction *action = bar->addAction(QStringLiteral("Make Money &Online"));
    action->setObjectName(QStringLiteral("mkmoney"));
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, [&help] { help.OpenFullyBrandedPage(); });
    return action;
}

} // namespace

// The bar comes from window->menuBar(), so it is owned by the window. menus.file follows
// items.file position for position, so frmMain's file[0] is its Exit item.
MenuBar addMenuBar(QMainWindow *window, modHelp &help, const MenuBarItems &items) {
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    MenuBar menus{};
    menus.mnuFile = bar->addMenu(QStringLiteral("&File"));
    menus.mnuFile->setObjectName(QStringLiteral("mnuFile"));
    for (const MenuItem &item : items.file) {
        QAction *action = menus.mnuFile->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        menus.file.append(action);
    }
    menus.help = addHelpMenu(bar, help, items);
    menus.mkmoney = addMakeMoney(bar, help);
    return menus;
}

} // namespace kojiban
