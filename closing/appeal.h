#pragma once

#include <QString>

namespace kojiban {

// Maps a draw r in [0, 1) to one of the four appeal texts, 0..3, each equally likely.
int appealIndexFor(float r);

// Appeal text k (0..3) with the publisher's site name in place; an empty text outside 0..3.
QString appealText(int k);

// The fixed text of the panel about the publisher's other programs.
QString otherSoftwaresText();

} // namespace kojiban
