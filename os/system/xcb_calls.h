#pragma once

// The few X calls the program makes beside Qt's, with their replies freed on leaving scope.

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace kojiban {

struct FreeXcbReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <class Reply> using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// The atom of `name`, interned when not yet known; XCB_ATOM_NONE on failure.
xcb_atom_t atom(xcb_connection_t *connection, const char *name);
// Up to `length` 32-bit words of the property, or null when the server could not answer.
XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type, uint32_t length);

} // namespace kojiban
