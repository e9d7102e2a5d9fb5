#pragma once

#include "twips.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>

namespace kojiban {

// A label that opens something when clicked, or when Enter or Space is pressed on it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(QWidget *parent, const QCursor &cursor);
    // Sets the text, and with it the focus from the keyboard.
    void setLinkText(const QString &text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool pressed_ = false;
};

LinkLabel *addLink(QWidget *parent, const char *name, const QString &text, const Twips &where,
                   const QFont &font, const QColor &color, const QCursor &cursor);

} // namespace kojiban
