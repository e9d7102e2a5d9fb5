#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWidget;

namespace kojiban {

// The frame that the window manager will put around a top-level window that is not shown yet,
// asked for with _NET_REQUEST_FRAME_EXTENTS and waited for at most `limit`. Nothing without an
// X11 window manager that offers the request, or without an answer in time. Makes the window's
// native window when it asks.
std::optional<QMargins> askFrameExtents(QWidget *window, std::chrono::milliseconds limit);

} // namespace kojiban
