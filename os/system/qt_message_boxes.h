#pragma once

#include "os/message_boxes.h"

namespace kojiban {

class QtMessageBoxes final : public MessageBoxes {
public:
    void inform(QWidget *owner, const QString &text) override;
    void inform(QWidget *owner, const QString &text,
                const std::function<void()> &answered) override;
    void refuse(QWidget *owner, const QString &text) override;
    bool ask(QWidget *owner, const QString &text) override;
};

} // namespace kojiban
