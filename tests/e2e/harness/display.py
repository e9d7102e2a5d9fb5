"""The screen a case runs on: an Xvfb of its own, or (for the Wayland cases) a headless Weston."""

import os
import random
import re
import select
import shutil
import signal
import subprocess
import time

from Xlib import display as xdisplay

from .waiting import Timeout

SCREEN = (1280, 1024)


def need(*tools):
    """Fails the case clearly when a tool from scripts/install-deps is missing."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise RuntimeError(f"{', '.join(missing)} missing; run scripts/install-deps")



def connect(name):
    """A python-xlib connection to the display and its root window, waiting up to 10 s for the
    server to answer. Windows come and go while the desktop is looked at: a request about one
    that has gone is not an error of the case."""
    deadline = Timeout(10)
    while True:
        try:
            x = xdisplay.Display(name)
            break
        except Exception:
            if deadline.over():
                raise
            time.sleep(0.05)
    x.set_error_handler(lambda error, request: None)
    return x, x.screen().root

class Xvfb:
    """An X server of the case's own, on a free display chosen at random well above the first
    few: an X server that a Weston starts for XWayland takes the first free one as well, and one
    that ends may still hold its display's socket after it has let go of the number."""

    TRIES = 10

    def __init__(self, work):
        need("Xvfb")
        self.log_path = os.path.join(work, "xvfb.log")
        self.width, self.height = SCREEN
        for _ in range(self.TRIES):
            number = self._start(random.randrange(100, 30000))
            if number:
                break
        else:
            raise RuntimeError(f"Xvfb did not start: {self._log_tail()}")
        self.name = f":{number}"
        self.x, self.root = connect(self.name)

    def _start(self, display):
        """The display's number once Xvfb listens on it, or None when it ended first (another
        server has the number)."""
        read_end, write_end = os.pipe()
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["Xvfb", f":{display}", "-nolisten", "tcp", "-noreset",
                 "-screen", "0", f"{self.width}x{self.height}x24", "-displayfd", str(write_end)],
                stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = Timeout(30)
        with os.fdopen(read_end, "rb", buffering=0) as announced:
            # Xvfb writes the number once it listens; EOF without one means it ended.
            while not number.endswith(b"\n") and not deadline.over():
                if select.select([announced], [], [], 0.1)[0]:
                    chunk = announced.read(16)
                    if not chunk:
                        break
                    number += chunk
        number = number.strip()
        if not number:
            self.process.kill()
            self.process.wait()
            return None
        return number.decode()

    def _log_tail(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-2000:]

    def environment(self):
        """What a program on this screen needs to find it."""
        return {"DISPLAY": self.name, "QT_QPA_PLATFORM": "xcb"}

    def stop(self):
        try:
            self.x.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class XServer:
    """A connection to an X server that another program runs (XWayland under Weston), for the
    desktop's view of it."""

    def __init__(self, name, width, height):
        self.name = name
        self.width, self.height = width, height
        self.x, self.root = connect(name)

    def stop(self):
        try:
            self.x.close()
        except Exception:
            pass


class Weston:
    """A headless Weston of the case's own, with XWayland when asked for.

    It listens in the runtime folder it is given, which the program gets too, so that a copy
    finds it by the socket's name alone, as in a desktop session. With XWayland, x_name is the
    X display it serves; XWayland itself starts when the first X client connects.
    """

    SOCKET = "kojiban-e2e"

    def __init__(self, work, runtime_dir, xwayland=False):
        need("weston", *(["Xwayland"] if xwayland else []))
        self.name = self.SOCKET
        self.width, self.height = SCREEN
        self.log_path = os.path.join(work, "weston.log")
        self.x_name = None
        os.makedirs(runtime_dir, mode=0o700, exist_ok=True)
        # A desktop system makes the X sockets' folder at boot; Weston expects it, Xvfb makes
        # its own.
        if xwayland and not os.path.isdir("/tmp/.X11-unix"):
            os.makedirs("/tmp/.X11-unix", exist_ok=True)
            os.chmod("/tmp/.X11-unix", 0o1777)
        command = ["weston", "--backend=headless-backend.so", "--no-config",
                   f"--socket={self.SOCKET}", "--idle-time=0", f"--width={self.width}",
                   f"--height={self.height}", f"--log={self.log_path}"]
        if xwayland:
            command.append("--xwayland")
        home = os.path.join(work, "weston-home")
        os.makedirs(home, exist_ok=True)
        environment = {"XDG_RUNTIME_DIR": runtime_dir, "HOME": home, "PATH": "/usr/bin:/bin"}
        with open(os.path.join(work, "weston-out.log"), "wb") as out:
            # A session of its own: stop() ends the clients it starts (XWayland, its shell) too.
            self.process = subprocess.Popen(command, env=environment, stdout=out,
                                            stderr=subprocess.STDOUT, start_new_session=True)
        socket = os.path.join(runtime_dir, self.SOCKET)
        deadline = Timeout(10)
        while not os.path.exists(socket):
            if self.process.poll() is not None:
                raise RuntimeError(f"weston ended: {self._log_tail()}")
            if deadline.over():
                self.stop()
                raise RuntimeError(f"weston made no socket within {deadline.seconds:g} s")
            time.sleep(0.05)
        if xwayland:
            self.x_name = self._announced_x_display()

    def _log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return "(no log)"

    def _log_tail(self):
        return self._log()[-2000:]

    def _announced_x_display(self):
        deadline = Timeout(10)
        while True:
            found = re.search(r"xserver listening on display (:\d+)", self._log())
            if found:
                return found.group(1)
            if deadline.over():
                self.stop()
                raise RuntimeError(f"weston announced no X display within {deadline.seconds:g} s")
            time.sleep(0.05)

    def xwayland_started(self):
        """Whether Weston has started XWayland (it does for the first X client)."""
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)
                with open(f"/proc/{entry}/comm") as comm:
                    name = comm.read().strip()
            except (OSError, ValueError):
                continue
            if name == "Xwayland" and int(fields[1].split()[1]) == self.process.pid:
                return True
        return False

    def environment(self):
        """What a Wayland session gives a program: no X display, no platform chosen."""
        return {"WAYLAND_DISPLAY": self.SOCKET, "XDG_SESSION_TYPE": "wayland"}

    def stop(self):
        if self.process.poll() is not None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        except ProcessLookupError:
            self.process.wait()
