"""A session bus of the case's own, and the accessibility bus beside it, as a desktop session
has them. Cases that need no bus give the program none (program.Program.environment)."""

import os
import select
import signal
import subprocess
import time

from .display import need
from .waiting import Timeout

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class SessionBus:
    def __init__(self, work):
        need("dbus-daemon")
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=open(os.path.join(work, "dbus.log"), "wb"))
        address = b""
        deadline = Timeout(10)
        while not address.endswith(b"\n"):
            if self.process.poll() is not None or deadline.over():
                raise RuntimeError("cannot start a session bus")
            if select.select([self.process.stdout], [], [], 0.1)[0]:
                address += os.read(self.process.stdout.fileno(), 4096)
        self.address = address.decode().strip()

    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait()


class AccessibilityBus:
    """at-spi-bus-launcher on a session bus; up once it announces the bus on the root window."""

    def __init__(self, work, screen, desktop, session_bus):
        if not os.access(LAUNCHER, os.X_OK):
            raise RuntimeError(f"{LAUNCHER} is missing; run scripts/install-deps (at-spi2-core)")
        environment = dict(os.environ, DISPLAY=screen.name, **session_bus.environment())
        with open(os.path.join(work, "atspi.log"), "wb") as log:
            self.process = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=environment,
                                            stdout=log, stderr=subprocess.STDOUT)
        deadline = Timeout(10)
        while b"unix:" not in (desktop._property(desktop.root.id, "AT_SPI_BUS") or b""):
            if self.process.poll() is not None or deadline.over():
                raise RuntimeError("the accessibility bus did not come up")
            time.sleep(0.05)

    def stop(self):
        # The launcher takes its accessibility bus and registry with it.
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait()
