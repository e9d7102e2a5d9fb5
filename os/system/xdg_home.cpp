#include "xdg_home.h"

#include <QDir>
#include <QFile>

namespace kojiban {

namespace {

// What a variable names, for someone who has never heard of it.
QString described(const char *variable) {
    const QByteArray name(variable);
    const char *what = name == "HOME"              ? "your home folder"
                       : name == "XDG_CONFIG_HOME" ? "your settings folder"
                       : name == "XDG_CACHE_HOME"  ? "your cache folder"
                                                   : nullptr;
    return what ? QStringLiteral("%1 (%2)").arg(QLatin1String(name), QLatin1String(what))
                : QString::fromLatin1(name);
}

} // namespace

// QDir's cleaning, byte for byte: it only looks at '/' and '.', which Latin-1 keeps as they are.
QByteArray cleanPath(const QByteArray &path) {
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

EnvironmentFolder environmentFolder(const char *variable) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        return {{}, described(variable) + QStringLiteral(" is not set")};
    if (!value.startsWith('/'))
        return {{},
                described(variable) + QStringLiteral(" is not an absolute path: ") +
                    QFile::decodeName(value)};
    return {cleanPath(value), {}};
}

EnvironmentFolder xdgHome(const char *variable, const char *belowHome) {
    if (EnvironmentFolder configured = environmentFolder(variable); !configured.path.isEmpty())
        return configured;
    const EnvironmentFolder home = environmentFolder("HOME");
    if (home.path.isEmpty())
        return home;
    return {cleanPath(home.path + belowHome), {}};
}

} // namespace kojiban
