#include "press_once_button.h"

namespace kojiban {

PressOnceButton::PressOnceButton(const QString &text, QWidget *parent)
    : QPushButton(parent) {
    // Set here, not by the base's constructor: an accessibility event sent from there would
    // make screen readers take it for a plain, checkable button for good.
    setText(text);
    setCheckable(true);
}

} // namespace kojiban
