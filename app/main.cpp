#include "app/application.h"
#include "app/command_line.h"
#include "app/no_display.h"
#include "assets/image_list.h"
#include "os/system/desktop_url_opener.h"
#include "os/system/frame_extents.h"
#include "os/system/immediate_process_exit.h"
#include "os/system/ini_settings_file.h"
#include "os/system/local_socket_channel.h"
#include "os/system/mersenne_random_source.h"
#include "os/system/platform_choice.h"
#include "os/system/qt_message_boxes.h"
#include "os/system/system_clock.h"
#include "os/system/user_instance_lock.h"
#include "os/system/vanished_windows.h"
#include "os/system/xcb_window_activation.h"
#include "ui/identity.h"
#include "ui/window_setup.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Window managers answer within a few milliseconds, a busy machine later; without an answer the
// manager is asked to centre the frame itself, which not every manager does as asked. Only a
// manager that offers the request and never answers it waits this long.
constexpr std::chrono::milliseconds frameAnswerLimit{1000};

} // namespace

int main(int argc, char *argv[]) {
    // Before QApplication, which needs a display: --help and --version must work without one,
    // and a wrong option must not reach the settings or the lock.
    if (const auto status = kojiban::handleCommandLine(argc, argv))
        return *status;

    const bool platformRequested = kojiban::requestQtPlatform(argc, argv);
    kojiban::ImmediateProcessExit processExit;
    kojiban::NoDisplayGuard noDisplay(
        kojiban::programName(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()), processExit,
        [] {
            return kojiban::displayAnswers(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                           qgetenv("XDG_RUNTIME_DIR"));
        });
    // Qt reads and clears these as it starts; the running copy may need the one for this start.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    QApplication qtApp(argc, argv);
    kojiban::XcbWindowActivation activation(
        QGuiApplication::platformName() == QLatin1String("xcb") ? startupId : activationToken);
    qtApp.installNativeEventFilter(&activation);
    noDisplay.passOn();
    if (platformRequested)
        qunsetenv("QT_QPA_PLATFORM");
    kojiban::setUpQtApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral(KOJIBAN_APP_ID));
    kojiban::VanishedWindowCloser vanishedWindows;
    qtApp.installNativeEventFilter(&vanishedWindows);
    kojiban::endAtOnceOnDisplayLoss(qtApp);
    kojiban::setFrameExtentsQuery(
        [](QWidget *window) { return kojiban::askFrameExtents(window, frameAnswerLimit); });
    kojiban::setManagerCentring(kojiban::mapWithCentreGravity);
    kojiban::setClientPositionQuery(kojiban::clientPositionNow);
    const QString programName =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();

    kojiban::DesktopUrlOpener urls;
    kojiban::IniSettingsFile settings(programName);
    kojiban::SystemClock clock;
    kojiban::MersenneRandomSource random;
    // The end-to-end tests run copies side by side, each with a folder that stands in for the
    // root of the lock's places; nothing else reads it.
    const QByteArray testRoot = qgetenv("KOJIBAN_TEST_ROOT");
    kojiban::UserInstanceLock instanceLock(
        programName, testRoot.startsWith('/') ? testRoot : QByteArrayLiteral("/"));
    kojiban::LocalSocketChannel instanceChannel(instanceLock, programName, clock);
    kojiban::QtMessageBoxes messages([] { return kojiban::SharedPictures().programIcon(); });
    kojiban::Services services{urls,     settings,     clock,
                               random,   instanceLock, instanceChannel,
                               messages, processExit,  activation};

    kojiban::Application app(services);
    app.start();
    return qtApp.exec();
}
