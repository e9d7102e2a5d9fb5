"""Waits that are generous on a loaded machine and still fail clearly.

Every limit given to poll(), Timeout() or holds() is stretched by TIME_SCALE. A few limits are
what the user sees and must not stretch: those are the HARD table, each with its reason, and
are passed with hard=True."""

import os
import time

# A loaded or sanitized run may stretch every wait (E2E_TIME_SCALE=3); passing cases never wait
# longer for it, as each wait ends the moment its condition holds.
SANITIZED = os.environ.get("KOJIBAN_SANITIZED", "").upper() in ("ON", "1", "TRUE")
TIME_SCALE = float(os.environ.get("E2E_TIME_SCALE") or (3 if SANITIZED else 1))

# The first window of a copy: fontconfig may rebuild a stale cache first, which has taken over 6 s.
STARTUP = 30
# A window that follows a user's action.
WINDOW = 15
# A window that goes away, a menu that opens.
QUICK = 5

POLL = 0.01


class HARD:
    """Limits that no slow machine stretches, since they are the behaviour under test."""

    # The program's pause between a click and the result: its own timer.
    PAUSE = 3.0
    # The result no later than this after the click: the pause and half a second for drawing.
    RESULT_AFTER_CLICK = 3.5
    # The Please Wait panel before the pause is two-thirds over, or the user never sees it.
    PANEL_SHOWN = 2.0
    # The result once the About box that held an ended pause closes: "at once".
    RESULT_AFTER_ABOUT = 1.0
    # The main window despite an odd thing in the way; the sanitizers slow a start several-fold.
    START_UNDER_FAULT = 8.0 if SANITIZED else 2.0
    # A copy that lost its display ends at once rather than hanging on.
    END_AFTER_DISPLAY_LOST = 5.0
    # Resident memory of an idle copy; the sanitizers' shadow memory counts as resident, so
    # the check holds only outside that tree.
    RESIDENT_MIB = 64


def scaled(seconds):
    return seconds * TIME_SCALE


class Timeout:
    """A deadline seconds from now, scaled unless hard."""

    def __init__(self, seconds, hard=False):
        self.seconds = seconds if hard else scaled(seconds)
        self.start = time.monotonic()
        self.deadline = self.start + self.seconds

    def over(self):
        return time.monotonic() > self.deadline

    def elapsed(self):
        return time.monotonic() - self.start

    def left(self):
        return max(0.0, self.deadline - time.monotonic())


def poll(condition, seconds, interval=POLL, hard=False):
    """The first true value of condition() within seconds (scaled unless hard), else None."""
    deadline = Timeout(seconds, hard)
    while True:
        value = condition()
        if value:
            return value
        if deadline.over():
            return None
        time.sleep(interval)


def holds(condition, seconds, why, interval=0.02, hard=False):
    """Nothing happens for seconds (scaled unless hard): condition() stays true all along, as
    often as it is looked at; fails with why at the first look that finds it false."""
    deadline = Timeout(seconds, hard)
    while True:
        if not condition():
            raise AssertionError(f"{why} (after {deadline.elapsed():.2f} s)")
        if deadline.over():
            return
        time.sleep(interval)


def idle(seconds):
    """Lets seconds (scaled) go by where there is nothing to look at meanwhile: room for another
    program (a window manager, a stand-in browser) to act on what it was sent."""
    time.sleep(scaled(seconds))
