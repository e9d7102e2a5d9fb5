#pragma once

#include "twips.h"

#include <QColor>

class QWidget;

namespace kojiban {

// Gives `widget` its object name, parent position and size.
void place(QWidget *widget, const char *name, const Twips &where);
void setTextColor(QWidget *widget, const QColor &color);
void setBackground(QWidget *widget, const QColor &color);

} // namespace kojiban
