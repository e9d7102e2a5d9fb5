#pragma once

#include "twips.h"

#include <QColor>
#include <QFrame>

namespace kojiban {

// A borderless panel. It only holds and colours other controls, so screen readers pass over it,
// unless it is made a status: then, while shown, it says how things stand.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent);
    void makeStatus() { status_ = true; }
    bool isStatus() const { return status_; }

private:
    bool status_ = false;
};

Panel *addPanel(QWidget *parent, const char *name, const Twips &where, const QColor &background);

} // namespace kojiban
