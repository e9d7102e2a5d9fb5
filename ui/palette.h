#pragma once

#include <QColor>
#include <QPalette>
#include <QSize>

class QWidget;

namespace kojiban {

// The light palette that the layouts' system colours (window, text, button face and text, menu
// text) are read from: the one Qt gives with its Fusion style on a desktop without a colour
// scheme, fixed, whatever the desktop gives.
const QPalette &designPalette();

// Makes `area` a window's client area: its fixed size, its ground, and the design palette beneath
// all it holds, so that it looks the same under every colour scheme of the desktop. Set before its
// controls are made. The menu bar, menus and message boxes are not in it and keep the desktop's.
void makeClientArea(QWidget *area, QSize size, const QColor &ground);

} // namespace kojiban
