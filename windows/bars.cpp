/*
 * Builds the pieces the main and result windows share: the forum link strip, the two stacked
 * promotional banners and the menu bar. Each click is wired to a PageOpener captured by reference,
 * so the opener must outlive these widgets. BannerPair keeps one of its two banners visible at a
 * time; addBanners starts with the full-branding one in front, and apply switches banners on a
 * BannerAction. addMenuBar adds File from the caller's list, then Help, then the disabled "Make
 * Money Online" item, and the bar shows them in that order.
 */
#include "bars.h"

#include "links/page_catalogue.h"
#include "ui/colours.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kojiban {

LinkLabel *addForumBanner(QWidget *forumPanel, const Twips &where, PageOpener &pages,
                          const SharedPictures &pictures) {
    auto *label =
        addLink(forumPanel, "forumBanner", forumBannerCaption(), where, verdana(8.25, true, true),
                colours::linkPink, pictures.hand(HandCursor::Plain));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // The line is a little wider than its strip on the main window; wrapped within the strip, no
    // word is cut off at the edge.
    label->resize(std::min(label->width(), forumPanel->width() - label->x()), label->height());
    QObject::connect(label, &LinkLabel::clicked, [&pages] { pages.open(Page::HomePage); });
    return label;
}

void BannerPair::bringToFront(LinkLabel *banner) {
    LinkLabel *other = banner == fullBrandBanner ? coBrandBanner : fullBrandBanner;
    // The new banner is shown and raised before the other is hidden, so at no moment are both
    // hidden.
    banner->show();
    banner->raise();
    other->hide();
}

// Any other BannerAction leaves both banners as they are.
void BannerPair::apply(BannerAction action) {
    if (action == BannerAction::CoBrandToFront)
        bringToFront(coBrandBanner);
    else if (action == BannerAction::FullBrandToFront)
        bringToFront(fullBrandBanner);
}

BannerPair addBanners(QWidget *bannerPanel, const Twips &where, Qt::Alignment alignment,
                      PageOpener &pages, const SharedPictures &pictures) {
    // Opaque, so that the banner in front hides the one behind. Their ground is the menu text
    // colour of the light palette, dark like the frame around them, whatever the desktop's menus
    // look like.
    const QColor ground = designPalette().color(QPalette::Text);
    // Both banners get the same rectangle `where`, so only the one in front is seen; the caller's
    // horizontal alignment is combined with top alignment.
    auto make = [&](const char *name, const QString &caption, HandCursor cursor) {
        auto *label = addLink(bannerPanel, name, caption, where, verdana(8.25, true, true),
                              colours::linkPink, pictures.hand(cursor));
        label->setAlignment(alignment | Qt::AlignTop);
        label->setWordWrap(true);
        setBackground(label, ground);
        return label;
    };
    BannerPair pair{make("fullBrandBanner", fullBrandCaption(), HandCursor::Shaded),
                    make("coBrandBanner", coBrandCaption(), HandCursor::Plain)};
    QObject::connect(pair.fullBrandBanner, &LinkLabel::clicked,
                     [&pages] { pages.open(Page::FullyBranded); });
    QObject::connect(pair.coBrandBanner, &LinkLabel::clicked,
                     [&pages] { pages.open(Page::CoBrand); });
    // Needed after creation: the banner made second would otherwise stack above the first, and the
    // co-brand one is hidden here.
    pair.bringToFront(pair.fullBrandBanner);
    return pair;
}

namespace {

HelpMenu addHelpMenu(QMenuBar *bar, PageOpener &pages, const MenuBarItems &items) {
    // Value-initialised, so any field not set below stays null.
    HelpMenu menu{};
    menu.helpMenu = bar->addMenu(QStringLiteral("&Help"));
    menu.helpMenu->setObjectName(QStringLiteral("helpMenu"));
    auto item = [&](const char *name, const QString &caption) {
        QAction *action = menu.helpMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    menu.onlineHelpAction = item("onlineHelpAction", QStringLiteral("&Online Help"));
    menu.visitAction = item("visitAction", QStringLiteral("&Visit Us Online"));
    // The separators take object names from MenuBarItems, which are given separately for each
    // window.
    menu.helpMenu->addSeparator()->setObjectName(QLatin1String(items.firstSeparator));
    menu.updateAction = item("updateAction", items.updateCaption);
    menu.helpMenu->addSeparator()->setObjectName(QLatin1String(items.secondSeparator));
    // About gets no connection here; the returned HelpMenu gives the caller its action to wire.
    menu.aboutAction = item("aboutAction", QStringLiteral("&About Software"));
    QObject::connect(menu.onlineHelpAction, &QAction::triggered,
                     [&pages] { pages.open(Page::HelpWebPage); });
    QObject::connect(menu.visitAction, &QAction::triggered,
                     [&pages] { pages.open(Page::HomePage); });
    QObject::connect(menu.updateAction, &QAction::triggered,
                     [&pages] { pages.open(Page::DownloadWebPage); });
    return menu;
}

QAction *addMakeMoney(QMenuBar *bar, PageOpener &pages) {
    QAction *action = bar->addAction(QStringLiteral("Make Money &Online"));
    action->setObjectName(QStringLiteral("makeMoneyAction"));
    // Disabled from the start, so its triggered connection only runs if something enables the
    // action.
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, [&pages] { pages.open(Page::FullyBranded); });
    return action;
}

} // namespace

MenuBar addMenuBar(QMainWindow *window, PageOpener &pages, const MenuBarItems &items) {
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    MenuBar menus{};
    menus.fileMenu = bar->addMenu(QStringLiteral("&File"));
    menus.fileMenu->setObjectName(QStringLiteral("fileMenu"));
    // The File items get no connections here; the caller receives them in MenuBar::file in the
    // order of items.file, each named by its MenuItem name.
    for (const MenuItem &item : items.file) {
        QAction *action = menus.fileMenu->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        menus.file.append(action);
    }
    menus.help = addHelpMenu(bar, pages, items);
    menus.makeMoneyAction = addMakeMoney(bar, pages);
    return menus;
}

} // namespace kojiban
