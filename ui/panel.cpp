/*
 * Makes borderless panels that are named, placed and filled with a background colour.
 */
#include "panel.h"

#include "placement.h"

namespace kojiban {

Panel::Panel(QWidget *parent)
    : QFrame(parent) {}

Panel *addPanel(QWidget *parent, const char *name, const Twips &where, const QColor &background) {
    auto *frame = new Panel(parent);
    place(frame, name, where);
    frame->setFrameShape(QFrame::NoFrame);
    setBackground(frame, background);
    return frame;
}

} // namespace kojiban
