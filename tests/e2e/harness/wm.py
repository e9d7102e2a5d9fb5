"""Window managers by name. Adding one is a row in MANAGERS: the desktop's view finds windows
the same way under any of them, and every case that runs under each manager picks it up."""

import enum
import time
from dataclasses import dataclass

import pytest

from Xlib import Xatom, display as xdisplay

from .display import need
from .processes import start_desktop_program, stop_desktop_program
from .waiting import Timeout, poll

PROBE_ROLE = "kojiban-e2e-probe"


class Forward(enum.Enum):
    """What a manager does when the running copy, behind another program's window, asks for the
    keyboard after a later start."""

    TAKES_KEYBOARD = "comes forward and takes the keyboard"
    ASKS_ATTENTION = "stays where it is and asks for the user's attention"


class Story(enum.Enum):
    """What the cases under each manager tell."""

    FIRST_WINDOW = "where the first window's frame sits (test_frame.py)"
    DESKTOP = "readings and leaving, with focus and stacking (test_desktop.py)"
    COME_FORWARD = "a later start brings the running copy forward from behind another program"
    MINIMISED = "a later start brings the running copy back from minimised"


@dataclass
class Manager:
    command: list
    name: str  # its _NET_WM_NAME, once it has taken the screen
    tools: list
    forward: Forward
    # Whether it answers _NET_REQUEST_FRAME_EXTENTS for a window it does not manage yet: KWin
    # does not offer the request; Fluxbox offers it but answers only for windows it manages.
    answers_frame_request: bool = True
    # The stories CTest runs under it; the others are left out, for this reason.
    stories: frozenset = frozenset(Story)
    not_yet: str = ""
    # Whether minimising a window takes the modal box open on it along (KWin keeps it up).
    minimises_boxes: bool = True


MANAGERS = {
    "openbox": Manager(["openbox", "--sm-disable"], "Openbox", ["openbox"],
                       Forward.TAKES_KEYBOARD),
    # xfwm4 reads its settings over D-Bus: a private session bus, which goes with it.
    "xfwm4": Manager(["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
                     "Xfwm4", ["xfwm4", "dbus-run-session"], Forward.TAKES_KEYBOARD),
    # With Breeze frames (its default once installed); without compositing, which in Xvfb would
    # draw through a software OpenGL.
    "kwin": Manager(["env", "KWIN_COMPOSE=N", "kwin_x11"], "KWin", ["kwin_x11"],
                    Forward.TAKES_KEYBOARD, answers_frame_request=False,
                    stories=frozenset({Story.FIRST_WINDOW, Story.COME_FORWARD,
                                       Story.MINIMISED}),
                    not_yet="KWin is here for the first frame and for coming forward; the other "
                            "stories are not yet written for it",
                    minimises_boxes=False),
    "fluxbox": Manager(["fluxbox"], "Fluxbox", ["fluxbox"], Forward.TAKES_KEYBOARD,
                       answers_frame_request=False, stories=frozenset({Story.FIRST_WINDOW}),
                       not_yet="Fluxbox is here for where it puts the first frame; the other "
                               "stories are not yet written for it"),
    # GNOME's, as an X11 window manager; it reads its settings over D-Bus.
    "mutter": Manager(["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
                      "Mutter", ["mutter", "dbus-run-session"], Forward.TAKES_KEYBOARD,
                      stories=frozenset({Story.COME_FORWARD}),
                      not_yet="mutter is here for coming forward from behind another program: "
                              "it does not minimise a window without a minimise button, and the "
                              "other stories are not yet written for it"),
}

# The cases where a manager changes the outcome run with none ("none") and under each.
WINDOW_MANAGERS = ["none", *MANAGERS]


def left_out(key, story):
    """Why CTest does not run the story under the manager; None when it does."""
    if key == "none" or story in MANAGERS[key].stories:
        return None
    return MANAGERS[key].not_yet


def stories(managers, story):
    """The rows of a story told under each manager: those whose row does not tell it are left
    out of CTest, with the row's reason."""
    return [pytest.param(key, marks=pytest.mark.not_in_ctest(reason=why))
            if (why := left_out(key, story)) else key for key in managers]


class WindowManager:
    def __init__(self, key, screen, desktop, work):
        if key not in MANAGERS:
            raise ValueError(f"unknown window manager {key!r}; known: {', '.join(MANAGERS)}")
        manager = MANAGERS[key]
        need(*manager.tools)
        self.key = key
        self.name = manager.name
        self.desktop = desktop
        self.process, self.log_path = start_desktop_program("wm", manager.command, screen, work)
        deadline = Timeout(20)
        while desktop.wm_name() != self.name:
            self._expect_starting(deadline, "take the screen")
            time.sleep(0.05)
        self._wait_until_managing(screen, deadline)

    def _expect_starting(self, deadline, what):
        if self.process.poll() is not None:
            raise RuntimeError(f"{self.key} ended at start: {self._log_tail()}")
        if deadline.over():
            raise RuntimeError(f"{self.key} did not {what} within {deadline.seconds:g} s")

    def _wait_until_managing(self, screen, deadline):
        """A manager names itself before it is ready, and one (openbox) may drop a window that
        asks to be mapped meanwhile: the window never shows. So a probe window of another
        client is mapped, again if need be, until the manager has shown one."""
        probe = xdisplay.Display(screen.name)
        try:
            root = probe.screen().root
            while True:
                window = root.create_window(0, 0, 10, 10, 0, probe.screen().root_depth)
                window.change_property(probe.intern_atom("WM_WINDOW_ROLE"), Xatom.STRING, 8,
                                       PROBE_ROLE.encode())
                window.map()
                probe.sync()
                shown = poll(lambda: self.desktop.find(role=PROBE_ROLE), 1)
                window.destroy()
                probe.sync()
                if shown:
                    break
                self._expect_starting(deadline, "show a window")
        finally:
            probe.close()
        if not poll(lambda: not self.desktop.find(role=PROBE_ROLE), 5):
            raise RuntimeError(f"{self.key} kept a destroyed window on the screen")

    def _log_tail(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-1000:]

    def expect_running(self):
        """The manager the case started is still the one in charge."""
        assert self.process.poll() is None and self.desktop.wm_name() == self.name, \
            f"{self.name} is no longer running: {self._log_tail()}"

    def stop(self):
        stop_desktop_program(self.process)
