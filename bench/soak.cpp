// Many readings in one process, on the test clock: does anything pile up? Prints one line of
// key=value pairs for the benchmark script.

#include "app/application.h"
#include "doubles/doubles.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

qint64 residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int liveTopLevelWidgets() {
    return static_cast<int>(QApplication::topLevelWidgets().size());
}

// One reading with Back, as the user makes it, with the pause passed on the test clock.
void reading(kojiban::Application &app, kojiban::test::FakeServices &fakes, int number) {
    // Every stone in turn, the odd-sized one included.
    fakes.random.values.push_back((static_cast<float>(number % 50) + 0.5f) / 50.0f);
    auto &clock = fakes.clock;
    // Queued so that it runs inside the pause's own event loop.
    QTimer::singleShot(0, &app, [&clock] { clock.advance(std::chrono::seconds(3)); });
    app.readingFlow().drawStone();
    app.goBack();
    // Unloaded windows go at the next turn of the event loop; this is that turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[]) {
    // The offscreen platform complains at every raise(); a thousand of those say nothing.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication qtApp(argc, argv);
    kojiban::setUpQtApplication();
    const int readings = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    kojiban::test::FakeServices fakes;
    kojiban::Application app(fakes.services);
    app.start();
    QCoreApplication::processEvents();
    const qint64 rssStart = residentKib();

    // The first readings load what stays loaded for good (the closing screen, caches): they are
    // not growth.
    for (int i = 0; i < 20; ++i)
        reading(app, fakes, i);
    const qint64 rssBefore = residentKib();
    const int widgetsBefore = liveTopLevelWidgets();
    const int drawsBefore = fakes.random.draws;

    for (int i = 0; i < readings; ++i)
        reading(app, fakes, i);
    const qint64 rssAfter = residentKib();
    const int widgetsAfter = liveTopLevelWidgets();

    // A reading that silently did nothing would make the soak meaningless.
    const int drawn = fakes.random.draws - drawsBefore;
    std::printf("soak readings=%d drawn=%d widgets_before=%d widgets_after=%d rss_start_kib=%lld "
                "rss_before_kib=%lld rss_after_kib=%lld\n",
                readings, drawn, widgetsBefore, widgetsAfter, static_cast<long long>(rssStart),
                static_cast<long long>(rssBefore), static_cast<long long>(rssAfter));
    std::fflush(stdout);
    return drawn == readings && app.loadedMainWindow() && app.loadedMainWindow()->isVisible() ? 0
                                                                                              : 1;
}
