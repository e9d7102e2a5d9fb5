#pragma once

// The program's own colours, each named once; black, white and red are Qt's.

#include <QColor>

namespace kojiban::colours {

// Links, the reading's values, the About box's rule and the Kanji picture's focus mark.
inline const QColor linkPink(255, 192, 255);
// The main window's welcome and its "think about the problem" line.
inline const QColor welcomeCyan(128, 255, 255);
inline const QColor thinkGreen(128, 255, 128);
// The closing screen: its framed panels, the visit button's text and the link on the panel.
inline const QColor panelNavy(0, 0, 128);
inline const QColor visitBlue(0, 0, 192);
inline const QColor panelLinkYellow(255, 255, 0);

} // namespace kojiban::colours
