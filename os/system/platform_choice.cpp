/*
 * Decides, before Qt starts, which platform plug-ins to ask for, and probes whether a display
 * answers. requestQtPlatform gathers QT_QPA_PLATFORM, DISPLAY and the arguments. chooseQtPlatform
 * asks for "xcb;wayland" only when the user named no platform and a local X server accepts a
 * non-blocking connection, trying its abstract socket first. displayAnswers instead opens a real
 * xcb connection, then tries the Wayland socket.
 */
#include "platform_choice.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kojiban {

namespace {

// Index 0 is the program's name. "--platform=xcb" loses one dash and matches the "=" form, while a
// final "-platform" with no name after it is not counted as a choice.
bool userChosePlatform(const PlatformEnvironment &environment) {
    if (!environment.qpaPlatform.isEmpty())
        return true;
    const QByteArrayList &arguments = environment.arguments;
    // Qt reads "-platform NAME" and "--platform NAME"; the "=" form is counted as a choice too,
    // so that whatever the user meant is left to Qt rather than overridden.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QByteArray argument = arguments.at(i);
        if (argument.startsWith("--"))
            argument.remove(0, 1);
        if (argument == "-platform" && i + 1 < arguments.size())
            return true;
        if (argument.startsWith("-platform="))
            return true;
    }
    return false;
}

bool connects(const sockaddr_un &address, socklen_t length) {
    // Non-blocking, so connect never waits, and EINPROGRESS counts as an answer. errno is read
    // only after connect failed, because result == 0 is tested first.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length);
    // A full backlog still means a server is there.
    const bool answered = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answered;
}

} // namespace

std::optional<QByteArray>
chooseQtPlatform(const PlatformEnvironment &environment,
                 const std::function<bool(const QByteArray &display)> &xServerAnswers) {
    if (userChosePlatform(environment) || environment.display.isEmpty())
        return std::nullopt;
    if (!xServerAnswers(environment.display))
        return std::nullopt;
    return QByteArray("xcb;wayland");
}

// Traced: "unix:2" drops "unix" to ":2", then the colon, giving 2. ":1.0" is cut at the dot to
// "1". "host:0" has no leading colon and yields nothing. At most six digits keep toInt within int.
std::optional<int> localDisplayNumber(const QByteArray &display) {
    QByteArray rest = display;
    if (rest.startsWith("unix:"))
        rest.remove(0, 4);
    if (!rest.startsWith(':'))
        return std::nullopt;
    rest.remove(0, 1);
    const qsizetype dot = rest.indexOf('.');
    if (dot >= 0)
        rest.truncate(dot);
    if (rest.isEmpty() || rest.size() > 6)
        return std::nullopt;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return rest.toInt();
}

bool localXServerAnswers(const QByteArray &display) {
    const std::optional<int> number = localDisplayNumber(display);
    if (!number)
        return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(*number);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract name first: it works where /tmp is private to a sandbox.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    if (connects(address, offsetof(sockaddr_un, sun_path) + 1 + path.size()))
        return true;
    // Cleared because the abstract copy left the path's last byte where this copy's closing zero
    // must go.
    std::memset(address.sun_path, 0, sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    return connects(address, offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

bool displayAnswers(const QByteArray &display, const QByteArray &waylandDisplay,
                    const QByteArray &runtimeDir) {
    if (!display.isEmpty()) {
        // xcb_connect returns a connection object even when it fails, so it is disconnected either
        // way.
        xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
        const bool answered = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (answered)
            return true;
    }
    if (waylandDisplay.isEmpty())
        return false;
    const QByteArray path = waylandDisplay.startsWith('/')
                                ? waylandDisplay
                                : runtimeDir + QByteArrayLiteral("/") + waylandDisplay;
    if (runtimeDir.isEmpty() && !waylandDisplay.startsWith('/'))
        return false;
    sockaddr_un address{};
    // There must be room for the closing zero that the length below counts.
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return connects(address, offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

bool requestQtPlatform(int argc, const char *const *argv) {
    PlatformEnvironment environment{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), {}};
    for (int i = 0; i < argc; ++i)
        environment.arguments.append(QByteArray(argv[i]));
    const std::optional<QByteArray> platform = chooseQtPlatform(environment, localXServerAnswers);
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
    return platform.has_value();
}

} // namespace kojiban
