#pragma once

#include <QByteArray>
#include <QString>

namespace kojiban {

// A folder named by the environment, kept as the file system's bytes: a name that is not valid
// text (a home folder named in another encoding) still leads to that very folder.
struct EnvironmentFolder {
    QByteArray path; // absolute and cleaned; empty when there is none
    QString why;     // when there is none: what is missing, in words for a message
};

// The folder an XDG base-directory variable names, such as XDG_CONFIG_HOME, or else `belowHome`
// ("/.config") under an absolute HOME. A relative value is to be ignored; with no absolute home
// there is no place of ours.
EnvironmentFolder xdgHome(const char *variable, const char *belowHome);

// A path without "." and ".." parts, doubled or trailing slashes, whatever the encoding of its
// names.
QByteArray cleanPath(const QByteArray &path);

// An absolute folder named by one variable, such as HOME.
EnvironmentFolder environmentFolder(const char *variable);

} // namespace kojiban
