#pragma once

#include <QString>

namespace kojiban {

// The program's modal message boxes, all titled "Kojiban".
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Information icon, OK.
    virtual void inform(const QString &text) = 0;
    // Stop icon, OK.
    virtual void refuse(const QString &text) = 0;
    // Information icon, Yes and No with Yes the default; true when the answer is Yes.
    virtual bool ask(const QString &text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void inform(const QString &text) override;
    void refuse(const QString &text) override;
    bool ask(const QString &text) override;
};

} // namespace kojiban
