/*
 * Builds the white-faced push buttons: the constructor gives each a bold 8.25-point Verdana and a
 * palette with a white button face and black caption, initStyleOption drops the default-button
 * look, and addWhiteButton makes one and places it.
 */
#include "white_button.h"

#include "fonts.h"
#include "placement.h"

#include <QStyleOptionButton>

namespace kojiban {

WhiteButton::WhiteButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent) {
    setFont(verdana(8.25, true));
    // palette() returns a copy, so only these two roles change and the rest of the inherited
    // palette stays.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);
}

void WhiteButton::initStyleOption(QStyleOptionButton *option) const {
    QPushButton::initStyleOption(option);
    // Being the default button changes what Enter does, not how the button looks.
    option->features &= ~QStyleOptionButton::DefaultButton;
}

WhiteButton *addWhiteButton(QWidget *parent, const char *name, const QString &caption,
                            const Twips &where) {
    auto *button = new WhiteButton(caption, parent);
    place(button, name, where);
    return button;
}

} // namespace kojiban
