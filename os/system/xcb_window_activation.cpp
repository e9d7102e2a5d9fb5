/*
 * Records the server time of each key and button event that passes Qt's native filter, and uses
 * that time, or one read from the startup id, to ask the window manager to activate a window. The
 * time is first set as _NET_WM_USER_TIME on the window Qt names for it, then a _NET_ACTIVE_WINDOW
 * client message goes to the root. awaitHandOver polls the server's input focus for a short while.
 * lastInput_ is written only by the filter and read by ofThisStart.
 */
#include "xcb_window_activation.h"
#include "xcb_calls.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace kojiban {

namespace {

// Well within what the user would notice as the box lingering, where the keyboard is refused.
constexpr std::chrono::milliseconds handOverLimit{300};

} // namespace

XcbWindowActivation::XcbWindowActivation(QByteArray token)
    : token_(std::move(token)) {}

bool XcbWindowActivation::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking with 0x7f clears the bit that marks events sent by another client, so synthetic
    // input counts too.
    switch (event->response_type & 0x7f) {
    // Each such event overwrites the time, so ofThisStart reports the latest input; all other
    // events leave it as it was.
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // Buttons share the keys' layout.
        lastInput_ = reinterpret_cast<const xcb_key_press_event_t *>(event)->time;
        break;
    default:
        break;
    }
    // Always false: the filter only watches, and Qt handles every event as usual.
    return false;
}

quint32 XcbWindowActivation::timeInStartupId(const QByteArray &id) {
    // The last "_TIME" is taken and what follows its five characters is read as a number:
    // "abc_TIME12345" gives 12345.
    const qsizetype at = id.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool number = false;
    const qulonglong time = id.mid(at + 5).toULongLong(&number);
    // Anything that is not a whole number ("_TIMEx") or does not fit X's 32-bit timestamp gives 0,
    // which callers read as no time.
    return number && time <= 0xffffffffULL ? quint32(time) : 0;
}

void XcbWindowActivation::activate(QWidget *window, const UserActivation &activation) {
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || !window->windowHandle())
        return;
    // A nonzero input time wins; otherwise the startup id is tried, and 0 from both means nothing
    // is sent at all.
    const quint32 time =
        activation.userTime ? activation.userTime : timeInStartupId(activation.token);
    if (time == 0)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    // The tree is needed only for the root window, which receives the client message; without a
    // reply nothing is sent.
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return;
    // Qt keeps the user time on a window of its own, named on the window.
    xcb_window_t timeWindow = id;
    const xcb_atom_t timeWindowName = atom(connection, "_NET_WM_USER_TIME_WINDOW");
    const auto named = property(connection, id, timeWindowName, XCB_ATOM_WINDOW, 1);
    // The named window is used only when the reply holds exactly one 32-bit value; otherwise the
    // time goes on the window itself.
    if (named && named->format == 32 && xcb_get_property_value_length(named.get()) == 4)
        timeWindow = *static_cast<const xcb_window_t *>(xcb_get_property_value(named.get()));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow,
                        atom(connection, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &time);

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atom(connection, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = 1; // from an application
    request.data.data32[1] = time;
    // Sent to the root with both substructure masks, so the window manager receives it.
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    // Flushed here so the requests leave now and not at Qt's next flush.
    xcb_flush(connection);
}

void XcbWindowActivation::awaitHandOver() {
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The box is the window holding Qt's focus in this start; without one there is nothing to wait
    // for.
    const QWindow *box = QGuiApplication::focusWindow();
    if (!x11 || !box)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(box->winId());
    // The answer is the server's: Qt reads its events on a thread of its own.
    const auto deadline = std::chrono::steady_clock::now() + handOverLimit;
    // Checks at least once, then every 5 ms: returns as soon as the focus is elsewhere or the
    // server does not answer, and gives up after 300 ms.
    do {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (!focus || focus->focus != id)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
}

} // namespace kojiban
