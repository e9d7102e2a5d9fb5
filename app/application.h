#pragma once

#include "assets/image_list.h"
#include "closing/referral.h"
#include "closing/window/frm_nag_screen2.h"
#include "form_slot.h"
#include "frm_about.h"
#include "frm_display.h"
#include "frm_main.h"
#include "links/page_catalogue.h"
#include "oracle/kanji_table.h"
#include "oracle/reading_flow.h"
#include "os/services.h"
#include "popup_menus.h"

namespace kojiban {

// The program's life: start-up, the four windows and the way out.
class Application : public QObject, private ReadingWindows {
public:
    explicit Application(Services &services);
    ~Application() override;

    void StartApplication();
    // Unloads every window, then ends the process.
    void QuitApplication();
    void CoBrand_Randomize();

    // Each use loads its window if needed; none of them shows it.
    frmMain &main() { return main_.get(); }
    frmDisplay &display() { return display_.get(); }
    frmNagScreen2 &nagScreen() { return nag_.get(); }
    frmMain *loadedMain() const { return main_.loaded(); }
    frmDisplay *loadedDisplay() const { return display_.loaded(); }
    frmNagScreen2 *loadedNagScreen() const { return nag_.loaded(); }
    frmAbout *loadedAbout() const { return about_.loaded(); }

    void unloadMain();
    void unloadDisplay();
    void unloadNagScreen();
    void showNagScreen();
    void hideNagScreen();
    // Modal, owned by the window that opened it; returns when the box is closed.
    void showAbout(QWidget *owner);
    // The result window's Back action.
    void goBack();

    // A later start asks for the window the user was on: restored, raised and activated, and
    // nothing else changed.
    void comeForward();
    // How long the window system has to hand over the keyboard before the user is asked to look.
    static constexpr std::chrono::milliseconds attentionDelay{500};

    ReadingFlow &readingFlow() { return flow_; }
    const modKanji &kanji() const { return kanji_; }
    qint16 intCoBrandRandomNumber = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPleaseWait() override;
    void showReading(const modKanji &reading) override;
    void leavingStep();
    frmMain *loadMain();
    frmDisplay *loadDisplay();
    frmNagScreen2 *loadNagScreen();
    void bringForward(QWidget &window, QWidget *focus);
    QWidget *windowInUse() const;

    Services &services_;
    modHelp help_;
    modKanji kanji_;
    modTellAFriend referral_;
    ApplicationPopupMenus popups_;
    // Before the windows, which use them, and so dropped after them.
    const SharedPictures pictures_;
    ReadingFlow flow_;
    FormSlot<frmMain> main_;
    FormSlot<frmDisplay> display_;
    FormSlot<frmNagScreen2> nag_;
    FormSlot<frmAbout> about_;
    bool quitting_ = false;
    bool ended_ = false;
};

// What the program asks of Qt once QApplication exists: the Fusion style, which the windows'
// layout is measured in, and no quitting when a window goes away, since the program ends only
// through its closing screen.
void setUpQtApplication();

} // namespace kojiban
