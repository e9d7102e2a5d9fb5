#pragma once

#include <QPushButton>

namespace kojiban {

// A check box drawn as a push button. Its window unchecks it as soon as it is ticked, so it never
// stays pressed and each press opens something once. Screen readers are told it is a button to
// press, not a box to tick.
class PressOnceButton : public QPushButton {
    Q_OBJECT
public:
    PressOnceButton(const QString &text, QWidget *parent);
};

} // namespace kojiban
