#pragma once

// What the kit's clickable controls share, so that links and pictures answer alike.

class QColor;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;

namespace kojiban {

// A click is a left press and a release over the same control; `pressed` is reset either way.
bool endsClick(const QWidget *widget, const QMouseEvent *event, bool &pressed);
// Space or Enter, with no modifier but the keypad's.
bool isPressKey(const QKeyEvent *event);

// Without a visible focus a keyboard user cannot tell which control a key will press.
void drawFocusFrame(QPainter &painter, const QWidget *widget, const QColor &color, int inset);
void drawFocusFrame(QWidget *widget, const QColor &color, int inset);

} // namespace kojiban
