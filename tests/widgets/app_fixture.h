#pragma once

#include "app/application.h"
#include "doubles/doubles.h"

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
    }

    // Lets queued calls run and windows that were unloaded actually go.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks the kanji and lets the pause run its course on the fake clock. `duringPause` runs
    // once inside the pause, before the time is up.
    void read(float r, const std::function<void()> &duringPause = {}) {
        fake.random.values.push_back(r);
        QTimer driver;
        bool pausedOnce = false;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!app->readingFlow().inProgress())
                return;
            if (!pausedOnce && duringPause) {
                pausedOnce = true;
                duringPause();
            }
            fake.clock.advance(3s);
        });
        driver.start(0);
        QTest::mouseClick(app->main().PicKanji, Qt::LeftButton);
        settle();
        driver.stop();
        settle();
    }

    static bool shown(const QWidget *window) { return window && window->isVisible(); }
};

} // namespace kojiban::test
