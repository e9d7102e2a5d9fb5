#include "application.h"

#include "links/update_reminder.h"
#include "ui/window_setup.h"
#include "windows/accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

namespace kojiban {

namespace {

// The icon of the arrow button a menu bar shows when its items do not fit, read from its files
// only when it is first drawn: a menu bar asks for it when made, and reading its pictures costs
// start-up the loading of every image plug-in installed, for a button that a window wide enough
// for its menus never shows.
class LoadedWhenDrawn : public QIconEngine {
public:
    LoadedWhenDrawn(const QStyle *style, QStyle::StandardPixmap which)
        : style_(style)
        , which_(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new LoadedWhenDrawn(style_, which_); }

private:
    const QIcon &icon() {
        if (!loaded_) {
            icon_ = style_->standardIcon(which_);
            loaded_ = true;
        }
        return icon_;
    }

    const QStyle *style_;
    QStyle::StandardPixmap which_;
    bool loaded_ = false;
    QIcon icon_;
};

class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle()
        : QProxyStyle(QStringLiteral("Fusion")) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton && qobject_cast<const QMenuBar *>(widget))
            return QIcon(new LoadedWhenDrawn(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void setUpQtApplication() {
    QApplication::setStyle(new ProgramStyle);
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::Application(Services &services)
    : services_(services)
    , pages_(services.urls)
    , referral_(services.messages, pages_)
    , flow_(*this, services.random, services.clock, popups_)
    , mainWindow_([this] { return loadMainWindow(); })
    , resultWindow_([this] { return loadResultWindow(); })
    , closingScreen_([this] { return loadClosingScreen(); })
    , about_([this] { return new AboutBox(pages_, pictures_); }) {
    installAccessibility();
}

Application::~Application() = default;

void Application::start() {
    switch (services_.instanceLock.tryAcquire()) {
    case InstanceLock::Result::Acquired:
        // From here on, so that a later start also finds the update reminder's question.
        services_.instanceChannel.listen(
            [this](const UserActivation &activation) { comeForward(activation); });
        break;
    case InstanceLock::Result::HeldByCopy:
        // No window of this copy is shown: the box is a window of its own. Once the user has
        // read it, the copy they are looking for comes forward; asked while the box is still
        // up, since the manager's handing the keyboard on as it goes would be newer than the
        // user's answer, and the running copy's request would be refused.
        services_.messages.inform(
            nullptr, QStringLiteral("Application is already running"), [this] {
                // Read at the answer: its time is the user's most recent action.
                if (services_.instanceChannel.askRunningCopy(services_.activation.ofThisStart()))
                    services_.activation.awaitHandOver();
            });
        quit();
        return;
    case InstanceLock::Result::Unavailable:
        // The user learns what is in the way, and is not kept out because of it.
        services_.messages.inform(nullptr, services_.instanceLock.problem());
        break;
    }
    services_.random.seedFromTimeOfDay();
    remindOfUpdate(services_.settings, services_.clock, services_.messages, pages_);
    mainWindow().show();
    chooseBanner();
}

void Application::chooseBanner() {
    coBrandNumber_ = coBrandNumberFor(services_.random.next());
    mainWindow().applyBannerAction(bannerActionFor(coBrandNumber_));
}

void Application::quit() {
    // Once only: unloading the closing screen leads here again, and a call after the end (where
    // ending returns, as it does under test) must end nothing again.
    if (quitting_)
        return;
    quitting_ = true;
    about_.release();
    unloadResultWindow();
    unloadMainWindow();
    unloadClosingScreen();
    // The channel first: once the lock is free, a new copy may open its own at the same place.
    services_.instanceChannel.close();
    services_.instanceLock.release();
    services_.processExit.end(0);
}

void Application::unloadMainWindow() {
    flow_.abandon();
    if (mainWindow_.release())
        leavingStep();
}

void Application::unloadResultWindow() {
    if (resultWindow_.release())
        leavingStep();
}

void Application::unloadClosingScreen() {
    // Leaving the closing screen leaves the program.
    if (closingScreen_.release())
        quit();
}

void Application::leavingStep() {
    // While quitting, nothing may reach the screen any more.
    if (!quitting_)
        showClosingScreen();
}

void Application::showClosingScreen() {
    ClosingScreen &nag = closingScreen_.get();
    nag.showTopmost();
    // The user has just left the window that had the keyboard: Enter or Space now presses Exit
    // here rather than going to whichever window the desktop picks next.
    nag.activateWindow();
}

void Application::hideClosingScreen() {
    if (ClosingScreen *loaded = closingScreen_.loaded()) {
        loaded->hide();
        return;
    }
    // First use: loaded, never shown, so it never reaches the screen.
    closingScreen_.get();
}

void Application::showAbout(QWidget *owner) {
    const QPointer<QWidget> openedBy = owner;
    AboutBox &about = about_.get();
    // Owned by the window that opened it, so that the window manager keeps it above that one.
    about.setParent(owner, about.windowFlags());
    centreOnScreen(&about);
    about.exec();
    about_.release();
    // The keyboard goes back to the window that opened the box, also where no window manager
    // would hand it back.
    if (openedBy && openedBy->isVisible())
        openedBy->activateWindow();
}

void Application::goBack() {
    MainWindow &window = mainWindow();
    window.showIdle();
    // Unloaded without its leaving step: showing the closing screen only to hide it again at
    // once would be no change on the screen, but a window manager that handles the map request
    // after the unmap leaves it up. It ends loaded and hidden all the same.
    resultWindow_.release();
    bringForward(window, window.initialFocus());
    hideClosingScreen();
}

void Application::bringForward(QWidget &window, QWidget *focus) {
    // It takes the place of the window the user was in, and with it the keyboard.
    window.show();
    window.raise();
    window.activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget *Application::windowInUse() const {
    // A box open on a window is where the user was: the About box, a message.
    if (QWidget *box = QApplication::activeModalWidget())
        return box;
    for (QWidget *window : {static_cast<QWidget *>(closingScreen_.loaded()),
                            static_cast<QWidget *>(resultWindow_.loaded()),
                            static_cast<QWidget *>(mainWindow_.loaded())}) {
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

void Application::comeForward(const UserActivation &activation) {
    QWidget *target = windowInUse();
    if (!target)
        return;
    // A box is minimised with the window it belongs to, and comes back with it: owners first.
    QList<QWidget *> owners;
    for (QWidget *window = target; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        owners.prepend(window);
    for (QWidget *window : owners) {
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
    }
    // Activation gives the keyboard back to the control that had it, as switching back to a
    // program does: no field is entered or left. The later start's time of the user's answer
    // goes first, as a manager may refuse the older time of Qt's own request.
    services_.activation.activate(target, activation);
    target->activateWindow();
    // Where the window system does not let a program take the keyboard (a Wayland compositor,
    // without a token from the user's action), the user is asked to look instead.
    const QPointer<QWidget> asked = target;
    services_.clock.callAt(services_.clock.monotonicNow() + attentionDelay, target, [asked] {
        if (asked && asked->isVisible() && !asked->isActiveWindow())
            QApplication::alert(asked.data());
    });
}

void Application::showPleaseWait() {
    mainWindow().showWaiting();
}

void Application::showReading(const KanjiStone &stone) {
    ResultWindow &result = resultWindow();
    result.showReading(pictures_.stonePicture(stone.number), stone);
    mainWindow().hide();
    hideClosingScreen();
    bringForward(result, result.initialFocus());
}

MainWindow *Application::loadMainWindow() {
    auto *form = new MainWindow(pages_, pictures_);
    centreOnScreen(form);
    form->installEventFilter(this);
    // Queued: the reading waits in an event loop of its own, which must not run inside the
    // picture's mouse handler. A click whose window was closed meanwhile is dropped.
    connect(
        form, &MainWindow::drawRequested, form,
        [this, form] {
            if (mainWindow_.loaded() == form)
                flow_.drawStone();
        },
        Qt::QueuedConnection);
    connect(form, &MainWindow::exitRequested, this, &Application::unloadMainWindow);
    connect(form, &MainWindow::aboutRequested, this, [this, form] { showAbout(form); });
    return form;
}

ResultWindow *Application::loadResultWindow() {
    auto *form = new ResultWindow(pages_, pictures_);
    centreOnScreen(form);
    form->installEventFilter(this);
    connect(form, &ResultWindow::backRequested, this, &Application::goBack);
    connect(form, &ResultWindow::exitRequested, this, &Application::unloadResultWindow);
    connect(form, &ResultWindow::aboutRequested, this, [this, form] { showAbout(form); });
    return form;
}

ClosingScreen *Application::loadClosingScreen() {
    auto *form =
        new ClosingScreen(pages_, pictures_, referral_, services_.messages, services_.random);
    form->installEventFilter(this);
    connect(form, &ClosingScreen::exitRequested, this, &Application::quit);
    form->prepare();
    return form;
}

bool Application::eventFilter(QObject *watched, QEvent *event) {
    // The close box unloads the window, whatever kind it is.
    if (event->type() == QEvent::Close) {
        event->ignore();
        if (watched == mainWindow_.loaded())
            unloadMainWindow();
        else if (watched == resultWindow_.loaded())
            unloadResultWindow();
        else if (watched == closingScreen_.loaded())
            unloadClosingScreen();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kojiban
