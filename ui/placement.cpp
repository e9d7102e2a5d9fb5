/*
 * Names and positions a widget from twips, and sets its text or background colour through its
 * palette.
 */
#include "placement.h"

#include <QPalette>
#include <QWidget>

namespace kojiban {

void place(QWidget *widget, const char *name, const Twips &where) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(where.toPixels());
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without auto-fill, the Window colour set above would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

} // namespace kojiban
