/*
 * Paints an antialiased circle that fills the widget, with outline and fill in one colour.
 */
#include "circle.h"

#include <QPainter>

namespace kojiban {

Circle::Circle(QWidget *parent, const QColor &color)
    : QWidget(parent)
    , color_(color) {}

void Circle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color_);
    painter.setBrush(color_);
    // The half-pixel inset keeps the pen's outline from being clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kojiban
