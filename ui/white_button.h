#pragma once

#include "twips.h"

#include <QPushButton>

namespace kojiban {

// A push button with a white face and a black caption in bold Verdana. The face stays white
// while the button is its window's default button, where the style would tint it.
class WhiteButton : public QPushButton {
    Q_OBJECT
public:
    WhiteButton(const QString &caption, QWidget *parent);

protected:
    void initStyleOption(QStyleOptionButton *option) const override;
};

WhiteButton *addWhiteButton(QWidget *parent, const char *name, const QString &caption,
                            const Twips &where);

} // namespace kojiban
