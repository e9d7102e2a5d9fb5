#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <optional>

namespace kojiban {

// What the window system looks like before Qt starts.
struct PlatformEnvironment {
    QByteArray qpaPlatform; // QT_QPA_PLATFORM
    QByteArray display;     // DISPLAY
    QByteArrayList arguments;
};

// The platforms to ask Qt for, or nothing to leave Qt its own choice. The windows place
// themselves and the closing screen stays above the others only where the window system lets
// a program do so, which X11 does and Wayland does not; so an X server that answers (XWayland
// in a Wayland session) is preferred, with Wayland as the fall-back should it refuse us after
// all. A platform the user chose, by variable or by argument, is always kept.
// xServerAnswers is asked only when the answer matters.
std::optional<QByteArray>
chooseQtPlatform(const PlatformEnvironment &environment,
                 const std::function<bool(const QByteArray &display)> &xServerAnswers);

// The display number of a DISPLAY on this machine (":0", ":1.0", "unix:2"); nothing for a
// display elsewhere or a malformed name.
std::optional<int> localDisplayNumber(const QByteArray &display);

// Whether an X server listens on this machine's display: a connection to its socket, abstract
// or in /tmp/.X11-unix, opens. Never blocks; false for a display elsewhere.
bool localXServerAnswers(const QByteArray &display);

// Whether a display the platform plug-ins could use answers: an X server at `display` (here
// or elsewhere) accepts a connection, or a Wayland compositor listens at `waylandDisplay`
// (a path, or a name in `runtimeDir`). Asked only after Qt has failed, so it may block.
bool displayAnswers(const QByteArray &display, const QByteArray &waylandDisplay,
                    const QByteArray &runtimeDir);

// Before the QApplication is made: sets QT_QPA_PLATFORM as chooseQtPlatform says, from this
// process's environment and arguments; true if it did. Qt reads the variable only while it
// starts, so the caller takes it out again afterwards, and programs started from here, such as
// the browser, see the user's own environment.
bool requestQtPlatform(int argc, const char *const *argv);

} // namespace kojiban
