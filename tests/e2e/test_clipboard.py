"""A reading copied with Ctrl+C stays on the clipboard after the program has ended, where the
desktop runs a clipboard manager that keeps a program's clipboard (here Xfce's clipman, which
copies the clipboard as it changes and holds the freedesktop CLIPBOARD_MANAGER selection)."""

import time

import pytest
from Xlib import X
from Xlib import display as xdisplay

from harness.checks import expect_client, expect_nag
from harness.display import need
from harness.processes import start_desktop_program, stop_desktop_program
from harness.names import ROLE
from harness.steps import reading
from harness.waiting import QUICK, STARTUP, WINDOW, Timeout, poll


class ClipboardManager:
    """xfce4-clipman on the case's screen, with a home and a session bus of its own; up once it
    holds the CLIPBOARD_MANAGER selection."""

    def __init__(self, screen, work):
        need("xfce4-clipman", "dbus-run-session")
        self.process, self.log_path = start_desktop_program(
            "clipman", ["dbus-run-session", "--", "xfce4-clipman"], screen, work)
        x = screen.x
        manager = x.intern_atom("CLIPBOARD_MANAGER")
        if not poll(lambda: x.get_selection_owner(manager) != X.NONE, STARTUP, interval=0.05):
            self.stop()
            raise RuntimeError("xfce4-clipman took no CLIPBOARD_MANAGER selection")

    def stop(self):
        stop_desktop_program(self.process)


def clipboard_text(screen_name, seconds=WINDOW):
    """What the clipboard holds as UTF-8 text, asked as any program would; None when nobody
    holds it or the holder gives no text."""
    x = xdisplay.Display(screen_name)
    try:
        window = x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        target = x.intern_atom("KOJIBAN_E2E_CLIPBOARD")
        window.convert_selection(x.intern_atom("CLIPBOARD"), x.intern_atom("UTF8_STRING"), target,
                                 X.CurrentTime)
        x.flush()
        deadline = Timeout(seconds)
        while not deadline.over():
            while x.pending_events():
                event = x.next_event()
                if event.type == X.SelectionNotify:
                    if event.property == X.NONE:
                        return None
                    value = window.get_full_property(target, X.AnyPropertyType)
                    return bytes(value.value).decode() if value else None
            time.sleep(0.01)
        raise AssertionError("no answer about the clipboard")
    finally:
        x.close()


@pytest.fixture
def clipboard_manager(screen, work):
    manager = ClipboardManager(screen, work)
    yield manager
    manager.stop()


@pytest.mark.ctest("e2e_clipboard")
def test_copied_reading_outlives_the_program(desktop_session, clipboard_manager):
    desktop, hands, program, layout, screen = (desktop_session.desktop, desktop_session.hands,
                                               desktop_session.program, desktop_session.layout,
                                               desktop_session.screen)
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    result = reading(desktop_session, main, expect_client(desktop, main, layout.MAIN_CLIENT))
    hands.keys(result, "ctrl+c")
    copied = poll(lambda: clipboard_text(screen.name), WINDOW)
    assert copied and len(copied.split("\n")) == 3 and all(copied.split("\n")), \
        f"Ctrl+C put {copied!r} on the clipboard, not the reading"

    hands.keys(result, "Escape")
    nag = expect_nag(desktop, layout)
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()
    # The manager takes the clipboard over once it sees the owner gone, a moment after the end.
    kept = poll(lambda: clipboard_text(screen.name), QUICK)
    assert kept == copied, f"the copied reading went with the program: the clipboard holds {kept!r}"
