#pragma once

#include <QIcon>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <Qt>

#include <optional>

class QMainWindow;
class QWidget;

namespace kojiban {

// Names the window for Qt and for the window system, with the program's caption and icon.
void identifyWindow(QWidget *window, const char *name, const QIcon &icon);
// The black client area below the menu bar of the main and the result window.
QWidget *addBlackClientArea(QMainWindow *window, QSize size);

// Fixed border, close box only, no minimise or maximise, at the size the window has or its layout
// gives it; `extra` adds to those flags.
void makeFixedWindow(QWidget *window, Qt::WindowFlags extra = {});
// Centred frame and all: placed before it is shown with the frame the window manager gave the
// windows before it, and moved once its own frame is known (window_centring.cpp).
void centreOnScreen(QWidget *window);
// How to learn, before a window is first shown, the frame the window system will give it; asked
// while no window of ours has had a frame yet. Setting it forgets the frames seen so far.
using FrameExtentsQuery = std::optional<QMargins> (*)(QWidget *window);
void setFrameExtentsQuery(FrameExtentsQuery query);
// Where the query has no answer (a manager that does not answer it, or none): how to have the
// window manager itself centre the frame on the place of the client when it maps the window;
// false where it is not asked.
using ManagerCentring = bool (*)(QWidget *window);
void setManagerCentring(ManagerCentring centring);
// Where the window system has a shown window's client area now, which Qt learns only a moment
// later; nothing where it cannot tell. Without it, what Qt knows is taken as where it is.
using ClientPositionQuery = std::optional<QPoint> (*)(QWidget *window);
void setClientPositionQuery(ClientPositionQuery query);

} // namespace kojiban
