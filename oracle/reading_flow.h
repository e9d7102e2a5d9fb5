#pragma once

#include "pause.h"

namespace kojiban {

class RandomSource;
struct KanjiStone;

// What a reading needs from the windows.
class ReadingWindows {
public:
    virtual ~ReadingWindows() = default;
    // The kanji picture gives way to the "Please Wait" panel.
    virtual void showPleaseWait() = 0;
    // The drawn stone takes the main window's place.
    virtual void showReading(const KanjiStone &stone) = 0;
};

// From a click on the kanji picture to the result window.
class ReadingFlow {
public:
    static constexpr std::chrono::seconds pauseLength{3};

    ReadingFlow(ReadingWindows &windows, RandomSource &random, Clock &clock, PopupMenus &popups);
    void drawStone();
    // The main window has gone: the reading in progress, if any, is dropped.
    void abandon() { pause_.cancel(); }
    bool inProgress() const { return pause_.waiting(); }
    // The stone of the last reading shown, if any: what the user was told.
    const KanjiStone *lastStone() const { return lastStone_; }

private:
    ReadingWindows &windows_;
    RandomSource &random_;
    Pause pause_;
    const KanjiStone *lastStone_ = nullptr;
};

} // namespace kojiban
