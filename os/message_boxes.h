#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kojiban {

// The program's modal message boxes, all titled "Kojiban". A box belongs to the window that
// raised it, so that the window manager keeps it above that window (above the closing screen
// too, which stays on top); with no owner it is a top-level window of its own.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Information icon, OK.
    virtual void inform(QWidget *owner, const QString &text) = 0;
    // The same; `answered` runs once, as soon as the user answers, while the box is still up
    // (after it went only when it went some other way).
    virtual void inform(QWidget *owner, const QString &text,
                        const std::function<void()> &answered) = 0;
    // Stop icon, OK.
    virtual void refuse(QWidget *owner, const QString &text) = 0;
    // Information icon, Yes and No with Yes the default; true when the answer is Yes.
    virtual bool ask(QWidget *owner, const QString &text) = 0;
};

} // namespace kojiban
