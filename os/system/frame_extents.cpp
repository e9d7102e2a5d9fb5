#include "frame_extents.h"
#include "xcb_calls.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace kojiban {

namespace {

// The window that a window manager names as its own, on itself as well as on the root (a
// manager that has gone leaves the root's name stale); none when no manager runs.
xcb_window_t managerWindow(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t check) {
    auto namedOn = [&](xcb_window_t where) -> xcb_window_t {
        const auto reply = property(connection, where, check, XCB_ATOM_WINDOW, 1);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t manager = namedOn(root);
    if (manager == XCB_WINDOW_NONE || namedOn(manager) != manager)
        return XCB_WINDOW_NONE;
    return manager;
}

bool managerRuns(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t check) {
    return managerWindow(connection, root, check) != XCB_WINDOW_NONE;
}

QByteArray managerName(xcb_connection_t *connection, xcb_window_t manager) {
    const auto reply = property(connection, manager, atom(connection, "_NET_WM_NAME"),
                                atom(connection, "UTF8_STRING"), 64);
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool offered(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t supported,
             xcb_atom_t request) {
    const auto reply = property(connection, root, supported, XCB_ATOM_ATOM, 1024);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

xcb_connection_t *x11Connection() {
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

// WM_SIZE_HINTS: flags first, win_gravity last of 18 words.
constexpr uint32_t sizeHintsWords = 18;
constexpr uint32_t winGravityFlag = 1U << 9;

// From the window's show, which comes just before Qt writes its hints and maps it, to the next
// turn of the event loop, after the map.
class CentreGravityOnMap : public QObject {
public:
    CentreGravityOnMap(QWindow *handle, xcb_connection_t *connection)
        : QObject(handle)
        , connection_(connection) {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !held_) {
            held_ = true;
            xcb_grab_server(connection_);
            QMetaObject::invokeMethod(
                this,
                [this, handle = QPointer(static_cast<QWindow *>(watched))] {
                    if (handle)
                        rewriteGravity(static_cast<xcb_window_t>(handle->winId()));
                    xcb_ungrab_server(connection_);
                    xcb_flush(connection_);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    void rewriteGravity(xcb_window_t id) {
        const xcb_atom_t name = XCB_ATOM_WM_NORMAL_HINTS;
        const auto reply =
            kojiban::property(connection_, id, name, XCB_ATOM_WM_SIZE_HINTS, sizeHintsWords);
        uint32_t hints[sizeHintsWords] = {};
        if (reply && reply->format == 32) {
            const int words =
                std::min<int>(xcb_get_property_value_length(reply.get()) / 4, int(sizeHintsWords));
            std::memcpy(hints, xcb_get_property_value(reply.get()), size_t(words) * 4);
        }
        hints[0] |= winGravityFlag;
        hints[sizeHintsWords - 1] = XCB_GRAVITY_CENTER;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, name, XCB_ATOM_WM_SIZE_HINTS,
                            32, sizeHintsWords, hints);
    }

    xcb_connection_t *connection_;
    bool held_ = false;
};

} // namespace

bool mapWithCentreGravity(QWidget *window) {
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t manager =
        managerWindow(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"));
    // Weston's X window manager places windows where it likes, and with this hint on the first
    // window leaves the later ones unframed: they are placed by the program as before.
    if (manager == XCB_WINDOW_NONE || managerName(connection, manager) == "Weston WM")
        return false;
    window->winId();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return false;
    new CentreGravityOnMap(handle, connection);
    return true;
}

std::optional<QPoint> clientPositionNow(QWidget *window) {
    xcb_connection_t *connection = x11Connection();
    const QWindow *handle = window->windowHandle();
    if (!connection || !handle || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(handle->winId()), root, 0,
                                  0),
        nullptr));
    if (!reply)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
}

std::optional<QMargins> askFrameExtents(QWidget *window, std::chrono::milliseconds limit) {
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Without a window manager this is all it costs.
    if (!managerRuns(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK")))
        return std::nullopt;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!offered(connection, root, atom(connection, "_NET_SUPPORTED"), request))
        return std::nullopt;
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");

    // The window as it will be mapped: its kind and its hints decide the frame.
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_delete_property(connection, id, extents);
    auto ask = [&] {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = request;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    };
    ask();

    // The answer is a property on the window. Qt reads the connection's events on a thread of
    // its own, so the property itself is looked at rather than its change being waited for.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool askedAgain = false;
    do {
        const auto reply = property(connection, id, extents, XCB_ATOM_CARDINAL, 4);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            // Device pixels, in the order left, right, top, bottom.
            const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            const QMargins pixels{int(value[0]), int(value[2]), int(value[1]), int(value[3])};
            // "No frame" may be left over from a window that had the same id before ours (a
            // window manager unmanaging it late): asked once more, a second one is believed.
            if (pixels.isNull() && !askedAgain) {
                askedAgain = true;
                xcb_delete_property(connection, id, extents);
                ask();
                continue;
            }
            const qreal ratio = window->devicePixelRatioF();
            auto scaled = [ratio](int side) { return qRound(side / ratio); };
            return QMargins(scaled(pixels.left()), scaled(pixels.top()), scaled(pixels.right()),
                            scaled(pixels.bottom()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace kojiban
