#pragma once

#include <chrono>
#include <functional>

class QEventLoop;
class QObject;

namespace kojiban {

class Clock;

// Whether a popup menu is open. The windows know; the pause only has to ask.
class PopupMenus {
public:
    virtual ~PopupMenus() = default;
    // With a popup open, runs `closed` from the event loop once it has gone (nothing runs if
    // `context` is destroyed first) and returns true; with none open, returns false at once.
    virtual bool callWhenClosed(QObject *context, std::function<void()> closed) = 0;
};

// Waits while the event loop keeps running, so that the window stays responsive. Waiting blocks
// in the event loop with a deadline instead of polling the clock, so it costs no processor time.
// A popup menu open when the time runs out holds the end until it closes: the result would take
// the menu's window away from under the mouse. A modal window needs no such care, since it holds
// the wait in its own loop.
class Pause {
public:
    Pause(Clock &clock, PopupMenus &popups);
    // True when the time ran out, false when cancel() ended the wait first.
    bool wait(std::chrono::nanoseconds length);
    void cancel();
    bool waiting() const { return loop_ != nullptr; }

private:
    void endWhenNoPopup(QEventLoop &loop);

    Clock &clock_;
    PopupMenus &popups_;
    QEventLoop *loop_ = nullptr;
    bool cancelled_ = false;
};

} // namespace kojiban
