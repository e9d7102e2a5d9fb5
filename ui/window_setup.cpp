#include "window_setup.h"

#include "fonts.h"
#include "palette.h"
#include "ui/identity.h"

#include <QLayout>
#include <QMainWindow>

namespace kojiban {

void identifyWindow(QWidget *window, const char *name, const QIcon &icon) {
    window->setObjectName(QLatin1String(name));
    window->setWindowRole(window->objectName()); // lets scripts and window managers tell them apart
    window->setWindowTitle(QStringLiteral(KOJIBAN_TITLE));
    window->setWindowIcon(icon);
}

QWidget *addBlackClientArea(QMainWindow *window, QSize size) {
    auto *client = new QWidget(window);
    // The window's own font is for its controls; the menu bar keeps the desktop's menu font, as
    // its menus do.
    client->setFont(verdana(8.25));
    client->setObjectName(QStringLiteral("client"));
    makeClientArea(client, size, Qt::black);
    window->setCentralWidget(client);
    return client;
}

void makeFixedWindow(QWidget *window, Qt::WindowFlags extra) {
    // A plain widget without a parent is a window too, but its flags do not say so.
    Qt::WindowFlags flags = (window->windowFlags() & Qt::WindowType_Mask) | Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | extra;
    window->setWindowFlags(flags);
    if (window->layout())
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    window->adjustSize();
    window->setFixedSize(window->size());
}

} // namespace kojiban
