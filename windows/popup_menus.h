#pragma once

#include "oracle/pause.h"

namespace kojiban {

// The application's open popup menu, as QApplication knows it.
class ApplicationPopupMenus final : public PopupMenus {
public:
    bool callWhenClosed(QObject *context, std::function<void()> closed) override;
};

} // namespace kojiban
