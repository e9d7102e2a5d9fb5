/*
 * Declares a widget that paints itself as a circle in the colour it is given.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace kojiban {

// A filled circle.
class Circle : public QWidget {
public:
    Circle(QWidget *parent, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};

} // namespace kojiban
