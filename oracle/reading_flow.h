#pragma once

#include "pause.h"

namespace kojiban {

class modKanji;

// What a reading needs from the windows.
class ReadingWindows {
public:
    virtual ~ReadingWindows() = default;
    // The kanji picture gives way to the "Please Wait" panel.
    virtual void showPleaseWait() = 0;
    // The drawn stone takes the main window's place.
    virtual void showReading(const modKanji &reading) = 0;
};

// From a click on the kanji picture to the result window.
class ReadingFlow {
public:
    static constexpr std::chrono::seconds pauseLength{3};

    ReadingFlow(ReadingWindows &windows, modKanji &kanji, Clock &clock, PopupMenus &popups);
    void PicKanji_Click();
    // The main window has gone: the reading in progress, if any, is dropped.
    void abandon() { pause_.cancel(); }
    bool inProgress() const { return pause_.waiting(); }

private:
    ReadingWindows &windows_;
    modKanji &kanji_;
    Pause pause_;
};

} // namespace kojiban
