/*
 * Resolves an XDG folder from the environment as text: an absolute variable wins, else belowHome
 * appended to an absolute HOME, else empty.
 */
#include "xdg_home.h"

#include <QDir>

namespace kojiban {

QString xdgHome(const char *variable, QLatin1String belowHome) {
    const QString configured = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + belowHome);
}

} // namespace kojiban
