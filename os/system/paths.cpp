#include "paths.h"

namespace kojiban {

QByteArray folderOf(const QByteArray &path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    qsizetype slash = path.lastIndexOf('/', end - 1);
    if (slash < 0)
        return {};
    // Doubled slashes before the name belong to no folder's name.
    while (slash > 0 && path[slash - 1] == '/')
        --slash;
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace kojiban
