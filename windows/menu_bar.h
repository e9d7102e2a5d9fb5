#pragma once

// The menu bar that the main and the result window share.

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMainWindow;

namespace kojiban {

class PageOpener;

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
