#include "link_label.h"

#include "clickable.h"
#include "labels.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace kojiban {

LinkLabel::LinkLabel(QWidget *parent, const QCursor &cursor)
    : QLabel(parent) {
    setCursor(cursor);
}

void LinkLabel::setLinkText(const QString &text) {
    // QLabel gives a label that takes the focus a text document of its own when its text is set,
    // when it is polished and when it gets the focus; a link draws its few lines without one.
    // The focus policy follows the text, so that setText() does not see it.
    setFocusPolicy(Qt::NoFocus);
    setText(text);
    // Reached with Tab after the window's other controls; a click does not move the focus.
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (endsClick(this, event, pressed_))
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event) {
    if (isPressKey(event)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *) {
    // Laid out as QLabel's text document lays out plain text, so that every line stays where it
    // was, at every scale: lines as wide as the label, one below the other from its top, each
    // with its leading, drawn from the label's top-left corner, in a font without a paint device
    // as the document's is.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    QTextLayout layout(text(), font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();

    QPainter painter(this);
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    painter.setPen(palette().color(group, isEnabled() ? foregroundRole() : QPalette::Text));
    painter.setClipRect(area);
    layout.draw(&painter, area.topLeft());
    painter.setClipping(false);
    if (hasFocus())
        drawFocusFrame(painter, this, palette().color(QPalette::WindowText), 0);
}

bool LinkLabel::event(QEvent *event) {
    // QLabel makes the text document when it is polished, too.
    if (event->type() != QEvent::Polish)
        return QLabel::event(event);
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    const bool handled = QLabel::event(event);
    setFocusPolicy(policy);
    return handled;
}

void LinkLabel::focusInEvent(QFocusEvent *event) {
    // Past QLabel, which would make the text document here.
    QFrame::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent *event) {
    QFrame::focusOutEvent(event);
}

LinkLabel *addLink(QWidget *parent, const char *name, const QString &text, const Twips &where,
                   const QFont &font, const QColor &color, const QCursor &cursor) {
    auto *label = new LinkLabel(parent, cursor);
    setUpLabel(label, name, QString(), where, font, color);
    label->setLinkText(text);
    if (where.width == 0)
        label->adjustSize();
    return label;
}

} // namespace kojiban
