/*
 * Wraps two round trips to the X server, each sending a request and waiting for its reply, which
 * the returned XcbReply frees when it leaves scope.
 */
#include "xcb_calls.h"

#include <cstring>

namespace kojiban {

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    // No reply gives XCB_ATOM_NONE instead of a read through null.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type, uint32_t length) {
    // Reads from offset 0 without deleting the property; a null reply passes through to the
    // caller.
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, length), nullptr));
}

} // namespace kojiban
