"""The screen a case runs on: an Xvfb of its own, or (for the Wayland cases) a headless Weston."""

import os
import select
import shutil
import signal
import subprocess
import time

from Xlib import display as xdisplay

from .waiting import Timeout, scaled

SCREEN = (1280, 1024)


def need(*tools):
    """Fails the case clearly when a tool from scripts/install-deps is missing."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise RuntimeError(f"{', '.join(missing)} missing; run scripts/install-deps")


class Xvfb:
    """An X server of the case's own on the first free display (Xvfb picks it: -displayfd)."""

    def __init__(self, work):
        need("Xvfb")
        self.log_path = os.path.join(work, "xvfb.log")
        self.width, self.height = SCREEN
        read_end, write_end = os.pipe()
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["Xvfb", "-nolisten", "tcp", "-noreset",
                 "-screen", "0", f"{self.width}x{self.height}x24", "-displayfd", str(write_end)],
                stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = Timeout(scaled(30))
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
            raise RuntimeError(f"Xvfb did not start: {self._log_tail()}")
        self.name = f":{number.decode()}"
        deadline = Timeout(scaled(10))
        while True:
            try:
                self.x = xdisplay.Display(self.name)
                break
            except Exception:
                if deadline.over():
                    raise
                time.sleep(0.05)
        # Windows come and go while the desktop is looked at: a request about one that has gone
        # is not an error of the case.
        self.x.set_error_handler(lambda error, request: None)
        self.root = self.x.screen().root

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


class Weston:
    """A headless Weston of the case's own, with XWayland when asked for.

    The place for the Wayland cases: they are not yet written in this harness, so this refuses
    to start rather than pretend to be a session.
    """

    def __init__(self, work, xwayland=False):
        raise NotImplementedError("Weston sessions are not yet part of the Python harness")
