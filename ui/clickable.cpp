/*
 * Helpers shared by clickable controls: deciding whether a mouse release ends a click, whether a
 * key counts as a press, and drawing a dotted focus frame.
 */
#include "clickable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace kojiban {

bool endsClick(const QWidget *widget, const QMouseEvent *event, bool &pressed) {
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       widget->rect().contains(event->position().toPoint());
    // Cleared whatever the outcome, so the next release needs a fresh press.
    pressed = false;
    return click;
}

bool isPressKey(const QKeyEvent *event) {
    const int key = event->key();
    // Keypad Enter carries the keypad modifier, and masking that modifier out lets it count like
    // the main Enter.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

void drawFocusFrame(QPainter &painter, const QWidget *widget, const QColor &color, int inset) {
    QPen pen(color);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(inset > 0 ? 2 : 1);
    painter.setPen(pen);
    // The extra -1 keeps the pen's right and bottom lines inside the widget.
    painter.drawRect(widget->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void drawFocusFrame(QWidget *widget, const QColor &color, int inset) {
    QPainter painter(widget);
    drawFocusFrame(painter, widget, color, inset);
}

} // namespace kojiban
