#pragma once

#include <QByteArray>

namespace kojiban {

// The folder a path lies in, as the file system's bytes: "/" for a name in the root (and for
// the root itself), empty for a bare name with no folder. Trailing slashes name the same
// entry, so they do not count.
QByteArray folderOf(const QByteArray &path);

} // namespace kojiban
