#pragma once

#include <QString>

namespace kojiban {

// The folder an XDG base-directory variable names, such as XDG_CONFIG_HOME, or else `belowHome`
// ("/.config") under an absolute HOME. A relative value is to be ignored; with no absolute home
// there is no place of ours, and the answer is empty.
QString xdgHome(const char *variable, QLatin1String belowHome);

} // namespace kojiban
