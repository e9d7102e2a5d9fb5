#pragma once

#include "assets/image_list.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "oracle/kanji_table.h"
#include "oracle/reading_flow.h"
#include "os/services.h"
#include "window_slot.h"
#include "windows/about_box.h"
#include "windows/closing_screen.h"
#include "windows/main_window.h"
#include "windows/popup_menus.h"
#include "windows/result_window.h"

namespace kojiban {

// The program's life: start-up, the four windows and the way out.
class Application : public QObject, private ReadingWindows {
public:
    explicit Application(Services &services);
    ~Application() override;

    void start();
    // Unloads every window, then ends the process.
    void quit();
    void chooseBanner();

    // Each use loads its window if needed; none of them shows it.
    MainWindow &mainWindow() { return mainWindow_.get(); }
    ResultWindow &resultWindow() { return resultWindow_.get(); }
    ClosingScreen &closingScreen() { return closingScreen_.get(); }
    MainWindow *loadedMainWindow() const { return mainWindow_.loaded(); }
    ResultWindow *loadedResultWindow() const { return resultWindow_.loaded(); }
    ClosingScreen *loadedClosingScreen() const { return closingScreen_.loaded(); }
    AboutBox *loadedAbout() const { return about_.loaded(); }

    void unloadMainWindow();
    void unloadResultWindow();
    void unloadClosingScreen();
    void showClosingScreen();
    void hideClosingScreen();
    // Modal, owned by the window that opened it; returns when the box is closed.
    void showAbout(QWidget *owner);
    // The result window's Back action.
    void goBack();

    // A later start asks for the window the user was on: restored, raised and activated, and
    // nothing else changed.
    void comeForward(const UserActivation &activation);
    // How long the window system has to hand over the keyboard before the user is asked to look.
    static constexpr std::chrono::milliseconds attentionDelay{500};

    ReadingFlow &readingFlow() { return flow_; }
    // The co-brand number of the last banner choice, 0 before the first.
    qint16 coBrandNumber() const { return coBrandNumber_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPleaseWait() override;
    void showReading(const KanjiStone &stone) override;
    void leavingStep();
    MainWindow *loadMainWindow();
    ResultWindow *loadResultWindow();
    ClosingScreen *loadClosingScreen();
    void bringForward(QWidget &window, QWidget *focus);
    QWidget *windowInUse() const;

    Services &services_;
    PageOpener pages_;
    Referral referral_;
    ApplicationPopupMenus popups_;
    // Before the windows, which use them, and so dropped after them.
    const SharedPictures pictures_;
    ReadingFlow flow_;
    WindowSlot<MainWindow> mainWindow_;
    WindowSlot<ResultWindow> resultWindow_;
    WindowSlot<ClosingScreen> closingScreen_;
    WindowSlot<AboutBox> about_;
    qint16 coBrandNumber_ = 0;
    bool quitting_ = false;
};

// What the program asks of Qt once QApplication exists: the Fusion style, which the windows'
// layout is measured in, and no quitting when a window goes away, since the program ends only
// through its closing screen.
void setUpQtApplication();

} // namespace kojiban
