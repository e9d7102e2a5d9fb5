"""Steps that many stories take, written once."""

import time

from .names import ROLE
from .waiting import QUICK, WINDOW, poll


def reading(session, main, bar=None, keyboard=False):
    """Clicks the kanji picture of the main window; returns the result window after the pause.
    With keyboard, the main window is given the keyboard first, and the result must take it."""
    desktop = session.desktop
    if bar is None:
        bar = desktop.menu_bar_height(main)
    if keyboard:
        desktop.activate(main)
    session.hands.click(main, session.layout.KANJI_PICTURE, bar)
    result = desktop.wait_for(WINDOW, why="no result window after the click", role=ROLE.result)
    if keyboard:
        desktop.expect_active(result)
    return result


def settled_capture(desktop, window, seconds=WINDOW):
    """The window's pixels once it has drawn itself: two captures a moment apart alike, and more
    than one colour (a window just mapped is blank a moment)."""
    def still():
        first = desktop.capture(window)
        time.sleep(0.1)
        second = desktop.capture(window)
        if first.data == second.data and len(set(second.data[::4 * 97])) > 1:
            return second
        return None
    image = poll(still, seconds)
    assert image is not None, f"{window!r} did not settle within {seconds} s"
    return image


def expect_same_pixels(desktop, window, before, why, seconds=QUICK):
    """Once drawn again (a window just mapped is drawn a moment later), exactly as before."""
    if not poll(lambda: desktop.capture(window).data == before.data, seconds):
        before.save_png(desktop.screenshot_path(f"{why}-before"))
        desktop.screenshot(f"{why}-after", window)
        raise AssertionError(f"{why}: the window does not look as it did before (both saved)")
