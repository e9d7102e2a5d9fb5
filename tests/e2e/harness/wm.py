"""Window managers by name. Adding one is a row in MANAGERS: the desktop's view finds windows
the same way under any of them."""

import os
import signal
import subprocess
import time
from dataclasses import dataclass

from Xlib import Xatom, display as xdisplay

from .display import need
from .waiting import Timeout, poll, scaled

PROBE_ROLE = "kojiban-e2e-probe"

# The managers a case where one changes the outcome runs under; "none" runs without.
WINDOW_MANAGERS = ["none", "openbox", "xfwm4"]


@dataclass
class Manager:
    command: list
    name: str  # its _NET_WM_NAME, once it has taken the screen
    tools: list


MANAGERS = {
    "openbox": Manager(["openbox", "--sm-disable"], "Openbox", ["openbox"]),
    # xfwm4 reads its settings over D-Bus: a private session bus, which goes with it.
    "xfwm4": Manager(["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
                     "Xfwm4", ["xfwm4", "dbus-run-session"]),
}



def start_desktop_program(name, command, screen, work):
    """Starts a program of the desktop's own (a window manager, a clipboard manager) on the
    screen, with a home of its own under work/NAME and its output in work/NAME.log. It runs in
    a session of its own, so that stop_desktop_program() ends it with all it started.
    Returns (process, log path)."""
    home = os.path.join(work, name)
    for folder in ("config", "run"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    log_path = os.path.join(work, f"{name}.log")
    environment = {
        "DISPLAY": screen.name, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"), "PATH": "/usr/bin:/bin",
        "NO_AT_BRIDGE": "1",
    }
    with open(log_path, "wb") as log:
        process = subprocess.Popen(command, env=environment, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
    return process, log_path


def stop_desktop_program(process):
    """Ends the program's session: politely, then for good two seconds later."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=2)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()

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
        deadline = Timeout(scaled(20))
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
