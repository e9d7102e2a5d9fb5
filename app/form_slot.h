#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kojiban {

// Holds at most one window of a kind: loaded on first use, discarded on unload so that the next
// use loads it afresh.
template <class Form> class FormSlot {
public:
    explicit FormSlot(std::function<Form *()> load)
        : load_(std::move(load)) {}
    FormSlot(const FormSlot &) = delete;
    FormSlot &operator=(const FormSlot &) = delete;
    ~FormSlot() { delete form_.data(); }

    Form &get() {
        if (!form_)
            form_ = load_();
        return *form_;
    }
    Form *loaded() const { return form_.data(); }

    // Empties the slot at once, so that whatever runs next sees the window as unloaded, and
    // hands the window back for its unload step. The window itself goes once control is back
    // in the event loop: an unload usually starts inside one of its own handlers.
    Form *release() {
        Form *form = form_.data();
        form_ = nullptr;
        if (form) {
            form->hide();
            form->deleteLater();
        }
        return form;
    }

private:
    std::function<Form *()> load_;
    QPointer<Form> form_;
};

} // namespace kojiban
