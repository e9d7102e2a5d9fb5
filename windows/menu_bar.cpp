/*
 * Builds a window's menu bar: a File menu from the caller's list, a Help menu with fixed items and
 * two named separators, then a disabled top-level action. The Help items and the disabled action
 * open pages through the PageOpener, captured by reference, so the opener must outlive the menus.
 * The returned struct hands back the actions so that each window connects its own File items and
 * About.
 */
#include "menu_bar.h"

#include "links/page_catalogue.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kojiban {

namespace {

// The Help items run: Online Help, Visit Us Online, separator, the update item, separator, About
// Software.
HelpMenu addHelpMenu(QMenuBar *bar, PageOpener &pages, const MenuBarItems &items) {
    HelpMenu menu{};
    menu.helpMenu = bar->addMenu(QStringLiteral("&Help"));
    menu.helpMenu->setObjectName(QStringLiteral("helpMenu"));
    // The popup's own name: a screen reader says it as the menu opens.
    menu.helpMenu->setAccessibleName(QStringLiteral("Help"));
    // The helper adds to menu.helpMenu, so the menu has to be created before the first call.
    auto item = [&](const char *name, const QString &caption) {
        QAction *action = menu.helpMenu->addAction(caption);
        // Names are const char* read as Latin-1 and must not be null.
        action->setObjectName(QLatin1String(name));
        return action;
    };
    menu.onlineHelpAction = item("onlineHelpAction", QStringLiteral("&Online Help"));
    menu.visitAction = item("visitAction", QStringLiteral("&Visit Us Online"));
    menu.helpMenu->addSeparator()->setObjectName(QLatin1String(items.firstSeparator));
    menu.updateAction = item("updateAction", items.updateCaption);
    menu.helpMenu->addSeparator()->setObjectName(QLatin1String(items.secondSeparator));
    menu.aboutAction = item("aboutAction", QStringLiteral("&About Software"));
    // These connections have no context object: they last as long as the actions, and the captured
    // pages must last as long.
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
    // Disabled, so the user cannot trigger it, although its page connection is made.
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, [&pages] { pages.open(Page::FullyBranded); });
    return action;
}

} // namespace

MenuBar addMenuBar(QMainWindow *window, PageOpener &pages, const MenuBarItems &items) {
    // QMainWindow::menuBar creates the bar if the window has none, so a fresh window works.
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    MenuBar menus{};
    menus.fileMenu = bar->addMenu(QStringLiteral("&File"));
    menus.fileMenu->setObjectName(QStringLiteral("fileMenu"));
    menus.fileMenu->setAccessibleName(QStringLiteral("File"));
    // The actions are appended in the given order, which is what lets callers take file[0] and
    // file[1].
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
