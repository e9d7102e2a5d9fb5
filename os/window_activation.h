#pragma once

#include "instance_channel.h"

class QWidget;

namespace kojiban {

// Lets the running copy take the keyboard in the name of what the user did in a later start:
// window managers refuse a program that asks with the time of its own last event.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;
    // What this start has from the user and the desktop so far, to hand to the running copy.
    virtual UserActivation ofThisStart() const = 0;
    // Asks the window system to give `window` the keyboard as of `activation`; where it cannot,
    // nothing happens and the program's own request stands alone.
    virtual void activate(QWidget *window, const UserActivation &activation) = 0;
    // In a later start whose request the running copy took, while its box is still up: waits a
    // short while at most for the window system to take the keyboard from the box, so that a
    // manager that hands the keyboard on as the box goes (KWin) has given it to the running copy
    // first.
    virtual void awaitHandOver() = 0;
};

} // namespace kojiban
