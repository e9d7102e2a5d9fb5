#include "reading_flow.h"

#include "kanji_table.h"

namespace kojiban {

ReadingFlow::ReadingFlow(ReadingWindows &windows, RandomSource &random, Clock &clock,
                         PopupMenus &popups)
    : windows_(windows)
    , random_(random)
    , pause_(clock, popups) {}

void ReadingFlow::drawStone() {
    if (pause_.waiting())
        return; // the picture is hidden while a reading runs; a queued second click is stale
    windows_.showPleaseWait();
    if (!pause_.wait(pauseLength))
        return; // the user left meanwhile: no result over the closing screen
    lastStone_ = &kojiban::drawStone(random_);
    windows_.showReading(*lastStone_);
}

} // namespace kojiban
