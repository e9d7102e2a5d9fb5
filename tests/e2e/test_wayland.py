"""The program in a Wayland session, in a headless Weston of its own. With XWayland there and no
platform chosen it is an X client, as on an X11 desktop; a choice of the user's stands; with
Weston alone it maps its windows as Wayland toplevels."""

import os
import re
import signal
import time

import pytest

from harness.desktop import Desktop
from harness.names import BOX_TITLE, ROLE
from harness.display import Weston, XServer
from harness.program import Program
from harness.waiting import STARTUP, WINDOW, Timeout, holds, poll

pytestmark = pytest.mark.ctest("e2e_wayland_{function}")


@pytest.fixture
def wayland_session(work):
    """wayland_session(xwayland) -> (weston, program): a headless Weston, with XWayland when
    asked for, and the program with a private home whose runtime folder holds Weston's socket."""
    stops = []

    def begin(xwayland):
        # Where the program's private root keeps the user's runtime folder.
        runtime = os.path.join(work, "root", "run", "user", str(os.getuid()))
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        weston = Weston(work, runtime, xwayland=xwayland)
        stops.append(weston.stop)
        program = Program(os.environ["KOJIBAN"], work, weston, os.environ["SITE_ROOT"])
        stops.append(program.stop_all)
        assert program.run == runtime, \
            "the program and Weston disagree on the runtime folder"
        return weston, program

    yield begin
    for stop in reversed(stops):
        stop()


def start(program, name, **env):
    """A copy that writes the Wayland requests it makes and the events it gets to its log."""
    return program.start(name, WAYLAND_DEBUG="1", **env)


# --- what the copy said to the compositor ------------------------------------------------------

XDG_SURFACE = re.compile(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)")
TOPLEVEL = re.compile(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)")
SET_TITLE = re.compile(r'xdg_toplevel@(\d+)\.set_title\("(.*)"\)$')
ACK = re.compile(r"xdg_surface@(\d+)\.ack_configure")
ATTACH = re.compile(r"wl_surface@(\d+)\.attach\(wl_buffer@")
COMMIT = re.compile(r"wl_surface@(\d+)\.commit\(\)")


def wayland_titles(copy):
    """The titles of the toplevels the copy has given content to, in order, as its Wayland log
    shows them: a title set, the compositor's configure acknowledged, a buffer attached and
    committed to the toplevel's surface."""
    surface_of, xdg_of, title_of, xdg_of_surface = {}, {}, {}, {}
    acked, attached, shown = set(), set(), []
    for line in copy.log().splitlines():
        if found := XDG_SURFACE.search(line):
            surface_of[found[1]] = found[2]
        elif found := TOPLEVEL.search(line):
            xdg_of[found[2]] = found[1]
        elif found := SET_TITLE.search(line):
            surface = surface_of.get(xdg_of.get(found[1]))
            title_of[surface] = found[2]
            xdg_of_surface[surface] = xdg_of.get(found[1])
        elif found := ACK.search(line):
            acked.add(found[1])
        elif found := ATTACH.search(line):
            if found[1] in title_of and xdg_of_surface[found[1]] in acked:
                attached.add(found[1])
        elif found := COMMIT.search(line):
            if found[1] in attached and found[1] not in shown:
                shown.append(found[1])
    return [title_of[surface] for surface in shown]


def expect_wayland_window(copy, title):
    """The copy maps its main window as a Wayland toplevel."""
    deadline = Timeout(STARTUP)
    while title not in wayland_titles(copy):
        assert copy.alive(), f"{copy.name} ended before it showed its main window"
        assert not deadline.over(), \
            f"{copy.name} mapped no Wayland toplevel {title!r} within {deadline.seconds:g} s; " \
            f"it showed: {wayland_titles(copy)}"
        time.sleep(0.05)


def expect_no_qt_warning(copy):
    warnings = [line for line in copy.log().splitlines() if "qt.qpa" in line]
    assert not warnings, f"Qt warned on Wayland: {warnings[:3]}"


# --- what the copy asked of the X server -------------------------------------------------------

USER_POSITION, USER_SIZE, PROGRAM_POSITION, PROGRAM_SIZE = 1, 2, 4, 8


def expect_asks_centred(desktop, window):
    """The window asks the window manager for the middle of the screen: a position and a size
    in its WM_NORMAL_HINTS, given by the user or the program. Weston's own X window manager
    places windows where it likes; desktops' window managers follow this."""
    # A window placed by the frame of the one before asks for that place first, and for its
    # own once its frame is known.
    def centred():
        hints = desktop.size_hints(window)
        if hints is None:
            return False
        flags, x, y, w, h = hints
        return abs(2 * x + w - desktop.screen.width) <= 2 and abs(2 * y + h - desktop.screen.height) <= 2
    poll(centred, 2)
    hints = desktop.size_hints(window)
    assert hints is not None, f"{window!r} has no size hints"
    flags, x, y, w, h = hints
    assert flags & (USER_POSITION | PROGRAM_POSITION) and flags & (USER_SIZE | PROGRAM_SIZE), \
        f"{window!r} asks for no place (size hints flags {flags:#x})"
    dx, dy = 2 * x + w - desktop.screen.width, 2 * y + h - desktop.screen.height
    assert abs(dx) <= 2 and abs(dy) <= 2, \
        f"{window!r} asks for {x},{y} {w}x{h}, not the middle of the " \
        f"{desktop.screen.width}x{desktop.screen.height} screen"


# --- the stories -------------------------------------------------------------------------------


def test_xwayland(wayland_session, title, work, case_name):
    """A session with XWayland: the program is an X client whose windows ask for the middle of
    the screen and whose closing screen asks for the keyboard, unless the user chose Wayland."""
    weston, program = wayland_session(xwayland=True)

    # Both displays, nothing chosen: the program is an X client, as on an X11 desktop. It is the
    # first X client, so XWayland starts for it; only then does the test look at the X side.
    chosen_nothing = start(program, "chosen-nothing", DISPLAY=weston.x_name)
    if not poll(weston.xwayland_started, STARTUP, interval=0.05):
        raise AssertionError("XWayland did not start for the program; it said:\n"
                             + chosen_nothing.log()[-1500:])
    x = XServer(weston.x_name, weston.width, weston.height)
    try:
        desktop = Desktop(x, os.environ.get("E2E_SHOTS") or work, case_name)
        main = desktop.wait_for(STARTUP, why=f"no main window of the program on {weston.x_name}",
                                role=ROLE.main, title=title, pid=chosen_nothing.pid)
        expect_asks_centred(desktop, main)
        assert wayland_titles(chosen_nothing) == [], \
            f"the program also made Wayland windows: {wayland_titles(chosen_nothing)}"
        assert "wl_display@1" not in chosen_nothing.log(), \
            "the program spoke Wayland though an X server was there"

        # Its close box brings the closing screen, which asks for the keyboard the user's window
        # had (a user time other than 0 goes with the activation request).
        desktop.close(main)
        nag = desktop.wait_for(WINDOW, why="no closing screen", role=ROLE.closing, title=title,
                               pid=chosen_nothing.pid)
        expect_asks_centred(desktop, nag)
        assert poll(lambda: desktop.user_time(nag), 3), \
            f"the closing screen does not ask for the keyboard (user time {desktop.user_time(nag)})"
        # The search below, which must find nothing of the next copy, finds this one's windows.
        assert nag.id in desktop.window_ids_of(chosen_nothing.pid)
        chosen_nothing.kill(signal.SIGTERM)

        # The user's choice stands.
        chose_wayland = start(program, "chose-wayland", DISPLAY=weston.x_name,
                              QT_QPA_PLATFORM="wayland")
        expect_wayland_window(chose_wayland, title)
        assert desktop.window_ids_of(chose_wayland.pid) == [], \
            "with QT_QPA_PLATFORM=wayland the program made X windows"
        expect_no_qt_warning(chose_wayland)
        chose_wayland.kill(signal.SIGTERM)
    finally:
        x.stop()
    chosen_nothing.expect_sanitizer_clean()
    chose_wayland.expect_sanitizer_clean()


def test_native(wayland_session, title):
    """Weston alone: the program maps its main window as a Wayland toplevel, and a copy the
    session ended leaves nothing that refuses the next start."""
    weston, program = wayland_session(xwayland=False)
    first = start(program, "first")
    expect_wayland_window(first, title)
    first.kill(signal.SIGTERM)

    # A copy ended by the session at log-out leaves nothing that refuses the next start.
    second = start(program, "second")
    expect_wayland_window(second, title)
    # Room for a message box or a second window, which should not come.
    holds(lambda: second.alive() and wayland_titles(second) == [title], 0.5,
          f"the second start ended or showed more than its main window (a message box is "
          f"titled {BOX_TITLE!r}): {wayland_titles(second)}")
    second.kill(signal.SIGTERM)
    for copy in (first, second):
        expect_no_qt_warning(copy)
        copy.expect_sanitizer_clean()
