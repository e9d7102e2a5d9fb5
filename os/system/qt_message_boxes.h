#pragma once

#include "os/message_boxes.h"

#include <QIcon>

#include <functional>

namespace kojiban {

class QtMessageBoxes final : public MessageBoxes {
public:
    // Every box carries the program's icon, made when the first box is shown: setting it for the
    // whole application instead would have each window made hand it to the window system twice.
    explicit QtMessageBoxes(std::function<QIcon()> programIcon = {});
    void inform(QWidget *owner, const QString &text) override;
    void inform(QWidget *owner, const QString &text,
                const std::function<void()> &answered) override;
    void refuse(QWidget *owner, const QString &text) override;
    bool ask(QWidget *owner, const QString &text) override;

private:
    const QIcon &windowIcon();

    std::function<QIcon()> programIcon_;
    QIcon icon_;
};

} // namespace kojiban
