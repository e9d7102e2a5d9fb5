#pragma once

#include "app/application.h"
#include "doubles/doubles.h"
#include "ui/picture_box.h"
#include "widgets/find_child.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace kojiban::test {

using namespace std::chrono_literals;

// The whole program on test doubles: no real clock, browser, settings file or modal box.
struct AppFixture {
    FakeServices fake;
    std::unique_ptr<Application> app = std::make_unique<Application>(fake.services);

    ~AppFixture() {
        app.reset();
        settle();
        // Every window the program made, menus and boxes included, went with it.
        for (const QWidget *left : QApplication::topLevelWidgets())
            QVERIFY2(false, qPrintable(QStringLiteral("left behind: %1 (%2)")
                                           .arg(left->objectName(),
                                                QLatin1String(left->metaObject()->className()))));
    }

    // Lets queued calls run and windows that were unloaded actually go.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs `start`, which begins a reading, and then `tick` on every turn of the event loop
    // while the reading's pause lasts; `tick` moves the fake clock. Returns after the pause.
    void drivePause(const std::function<void()> &start, const std::function<void()> &tick) {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (app->readingFlow().inProgress())
                tick();
        });
        driver.start(0);
        start();
        settle();
        driver.stop();
        settle();
    }

    void clickKanji() {
        QTest::mouseClick(child<PictureBox>(app->mainWindow(), "kanjiPicture"), Qt::LeftButton);
    }

    // Clicks the kanji and lets the pause run its course on the fake clock. `duringPause` runs
    // once inside the pause, before the time is up.
    void read(float r, const std::function<void()> &duringPause = {}) {
        fake.random.values.push_back(r);
        bool pausedOnce = false;
        drivePause([this] { clickKanji(); },
                   [&] {
                       if (!pausedOnce && duringPause) {
                           pausedOnce = true;
                           duringPause();
                       }
                       fake.clock.advance(3s);
                   });
    }

    // The number of the stone last shown, 0 before any reading.
    int drawnStone() const {
        const KanjiStone *stone = app->readingFlow().lastStone();
        return stone ? stone->number : 0;
    }

    static bool shown(const QWidget *window) { return window && window->isVisible(); }
};

} // namespace kojiban::test
