#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kojiban {

// Holds at most one window of a kind: loaded on first use, discarded on unload so that the next
// use loads it afresh.
template <class Window> class WindowSlot {
public:
    explicit WindowSlot(std::function<Window *()> load)
        : load_(std::move(load)) {}
    WindowSlot(const WindowSlot &) = delete;
    WindowSlot &operator=(const WindowSlot &) = delete;
    ~WindowSlot() { delete window_.data(); }

    Window &get() {
        if (!window_)
            window_ = load_();
        return *window_;
    }
    Window *loaded() const { return window_.data(); }

    // Empties the slot at once, so that whatever runs next sees the window as unloaded, and
    // hands the window back for its unload step. The window itself goes once control is back
    // in the event loop: an unload usually starts inside one of its own handlers.
    Window *release() {
        Window *window = window_.data();
        window_ = nullptr;
        if (window) {
            window->hide();
            window->deleteLater();
        }
        return window;
    }

private:
    std::function<Window *()> load_;
    QPointer<Window> window_;
};

} // namespace kojiban
