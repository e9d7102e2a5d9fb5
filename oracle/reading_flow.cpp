#include "reading_flow.h"

#include "kanji_table.h"

namespace kojiban {

ReadingFlow::ReadingFlow(ReadingWindows &windows, modKanji &kanji, Clock &clock, PopupMenus &popups)
    : windows_(windows)
    , kanji_(kanji)
    , pause_(clock, popups) {}

void ReadingFlow::PicKanji_Click() {
    if (pause_.waiting())
        return; // the picture is hidden while a reading runs; a queued second click is stale
    windows_.showPleaseWait();
    if (!pause_.wait(pauseLength))
        return; // the user left meanwhile: no result over the closing screen
    kanji_.DrawKanji();
    windows_.showReading(kanji_);
}

} // namespace kojiban
