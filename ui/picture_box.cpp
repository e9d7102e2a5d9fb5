/*
 * A label showing a picture, optionally in a black one-pixel box, that can be made clickable. A
 * left press sets pressed_, and endsClick on release decides whether that was a click. Space or
 * Enter also emit clicked(), but only after makeClickable.
 */
#include "picture_box.h"

#include "clickable.h"
#include "colours.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kojiban {

PictureBox::PictureBox(QWidget *parent, bool bordered)
    : QLabel(parent)
    , bordered_(bordered) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bordered_) {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        QPalette palette = this->palette();
        // The box frame is drawn in WindowText, so black here keeps the border black whatever
        // palette the parent passes down.
        palette.setColor(QPalette::WindowText, Qt::black);
        setPalette(palette);
    }
}

void PictureBox::setPicture(const QPixmap &picture) {
    if (picture.isNull())
        return; // keep the picture it had
    setPixmap(picture);
    if (bordered_)
        resize(picture.deviceIndependentSize().toSize() + QSize(2, 2));
}

void PictureBox::makeClickable(const QCursor &cursor) {
    clickable_ = true;
    setCursor(cursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    pressed_ = clickable_ && event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    if (endsClick(this, event, pressed_))
        emit clicked();
    else
        QLabel::mouseReleaseEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent *event) {
    if (clickable_ && isPressKey(event)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    // Without a visible focus a keyboard user cannot tell the picture is the thing to press.
    if (clickable_ && hasFocus())
        drawFocusFrame(this, colours::linkPink, 2);
}

} // namespace kojiban
