"""Waits that are generous on a loaded machine and still fail clearly."""

import os
import time

# A loaded or sanitized run may stretch every wait (E2E_TIME_SCALE=3); passing cases never wait
# longer for it, as each wait ends the moment its condition holds.
TIME_SCALE = float(os.environ.get("E2E_TIME_SCALE") or
                   (3 if os.environ.get("KOJIBAN_SANITIZED", "").upper() in ("ON", "1", "TRUE") else 1))

# The first window of a copy: fontconfig may rebuild a stale cache first, which has taken over 6 s.
STARTUP = 30
# A window that follows a user's action.
WINDOW = 15
# A window that goes away, a menu that opens.
QUICK = 5

POLL = 0.01


def scaled(seconds):
    return seconds * TIME_SCALE


class Timeout:
    def __init__(self, seconds):
        self.seconds = seconds
        self.start = time.monotonic()
        self.deadline = self.start + seconds

    def over(self):
        return time.monotonic() > self.deadline

    def elapsed(self):
        return time.monotonic() - self.start


def poll(condition, seconds, interval=POLL):
    """The first true value of condition() within seconds (scaled), else None."""
    deadline = Timeout(scaled(seconds))
    while True:
        value = condition()
        if value:
            return value
        if deadline.over():
            return None
        time.sleep(interval)
