/*
 * Feeds hand-built XCB destroy-notify events to VanishedWindowCloser's native event filter and
 * checks how the application reacts when one of its windows is destroyed from outside. A visible
 * main window is unloaded and the closing screen shown, and destroying the closing screen ends the
 * process with status 0. A hidden main window stays loaded and gets a fresh native window when
 * shown again. Events for another window id, of another type, or under another platform's event
 * name leave everything as it was.
 */
#include "app_fixture.h"
#include "os/system/vanished_windows.h"

#include <xcb/xcb.h>

using namespace kojiban;
using namespace kojiban::test;

namespace {

// What the X server sends when another client destroys one of our windows.
bool destroyFromOutside(VanishedWindowCloser &filter, QWidget *window) {
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY | 0x80; // as sent by another client
    // Our window is both the one notified and the one destroyed.
    event.event = static_cast<xcb_window_t>(window->internalWinId());
    event.window = event.event;
    qintptr result = 0;
    // The filter's return value tells whether Qt should stop handling the event.
    const bool eaten = filter.nativeEventFilter("xcb_generic_event_t", &event, &result);
    AppFixture::settle();
    return eaten;
}

} // namespace

class VanishedWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void destroyedWindowsTakeTheCloseBoxPath();
    void hiddenWindowComesBackWhenShown();
    void otherWindowsAndEventsAreLeftAlone();
};

void VanishedWindowsTest::destroyedWindowsTakeTheCloseBoxPath() {
    AppFixture f;
    VanishedWindowCloser filter;
    f.app->start();
    // The filter does not swallow the event, so Qt still sees it.
    QVERIFY(!destroyFromOutside(filter, f.app->loadedMainWindow()));
    QVERIFY(!f.app->loadedMainWindow());
    QVERIFY(AppFixture::shown(f.app->loadedClosingScreen()));
    QVERIFY(f.fake.processExit.statuses.isEmpty());

    destroyFromOutside(filter, f.app->loadedClosingScreen());
    QCOMPARE(f.fake.processExit.statuses, QList<int>{0});
}

void VanishedWindowsTest::hiddenWindowComesBackWhenShown() {
    AppFixture f;
    VanishedWindowCloser filter;
    f.app->start();
    f.read(0.0f);
    MainWindow *main = f.app->loadedMainWindow();
    QVERIFY(main && !main->isVisible());
    // Kept to show, after goBack, that a new native window was made.
    const WId gone = main->windowHandle()->winId();
    destroyFromOutside(filter, main);
    QCOMPARE(f.app->loadedMainWindow(), main); // still loaded, not unloaded
    QVERIFY(AppFixture::shown(f.app->loadedResultWindow()));
    f.app->goBack();
    QVERIFY(AppFixture::shown(main));
    QVERIFY(main->windowHandle()->winId() != gone); // a fresh native window
    QVERIFY(!f.app->loadedClosingScreen() || !f.app->loadedClosingScreen()->isVisible());
}

void VanishedWindowsTest::otherWindowsAndEventsAreLeftAlone() {
    AppFixture f;
    VanishedWindowCloser filter;
    f.app->start();
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY;
    event.window = static_cast<xcb_window_t>(f.app->loadedMainWindow()->internalWinId()) + 1000;
    qintptr result = 0;
    filter.nativeEventFilter("xcb_generic_event_t", &event, &result);
    event.window = static_cast<xcb_window_t>(f.app->loadedMainWindow()->internalWinId());
    event.response_type = XCB_UNMAP_NOTIFY;
    filter.nativeEventFilter("xcb_generic_event_t", &event, &result);
    event.response_type = XCB_DESTROY_NOTIFY;
    // A destroy notify for the main window, but under another platform's event type name.
    filter.nativeEventFilter("windows_generic_MSG", &event, &result);
    AppFixture::settle();
    QVERIFY(AppFixture::shown(f.app->loadedMainWindow()));
    // No closing screen was even loaded, so none of the three events reached the close path.
    QVERIFY(!f.app->loadedClosingScreen());
}

QTEST_MAIN(VanishedWindowsTest)
#include "test_vanished_windows.moc"
