#pragma once

#include <QMargins>
#include <QPoint>

#include <chrono>
#include <optional>

class QWidget;

namespace kojiban {

// The frame that the window manager will put around a top-level window that is not shown yet,
// asked for with _NET_REQUEST_FRAME_EXTENTS and waited for at most `limit`. Nothing without an
// X11 window manager that offers the request, or without an answer in time. Makes the window's
// native window when it asks.
std::optional<QMargins> askFrameExtents(QWidget *window, std::chrono::milliseconds limit);

// When the window is next mapped, an X11 window manager places its frame so that the frame's
// centre is where the client's centre was (centre gravity), rather than its corner: a window
// placed centred then appears centred with whatever frame it gets. Qt writes its own gravity
// just before it maps a window, so the server is held from the window's show until the hints
// are rewritten after the map, and the manager reads them only then. Nothing without a window
// manager. Makes the window's native window.
bool mapWithCentreGravity(QWidget *window);

// Where the X server has the window's client area at this moment, in logical pixels of the
// screen: where the window manager last put it, even before Qt has heard of it. Nothing without
// X11 or before the window has a native window.
std::optional<QPoint> clientPositionNow(QWidget *window);

} // namespace kojiban
