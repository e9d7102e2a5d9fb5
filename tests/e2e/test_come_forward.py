"""One copy per user, and always findable: a later start says "Application is already running"
and, once that is answered, brings the running copy's window forward as the user left it."""

import os
import time

import pytest

from harness.checks import expect_client, expect_frame_centred, expect_nag, expect_referral
from harness.desktop import BOX_TITLE
from harness.waiting import QUICK, STARTUP, WINDOW, poll

# A window manager that lets the user minimise any window; with none, nothing minimises.
MANAGERS = ["openbox", "xfwm4"]
# The running copy's window must be back within this (scaled) after the box is answered.
COMES_BACK = 2


def second_start(desktop, hands, program, name="second", **env):
    """A later start: its box, answered; it ends with status 0."""
    copy = program.start(name, **env)
    box = desktop.message_box(STARTUP, pid=copy.pid)
    assert desktop.count(pid=copy.pid) == 1, \
        f"the later start shows more than its box:\n{desktop.describe_screen()}"
    hands.keys(box, "Return")
    copy.wait_exit()
    return copy


def expect_back(desktop, window, why):
    """Viewable and with the keyboard, soon after the box was answered."""
    if not poll(lambda: desktop.viewable(window) and desktop.active() == window.id, COMES_BACK):
        raise AssertionError(f"{why}: {window!r} is not back (viewable: {desktop.viewable(window)}, "
                             f"active: 0x{desktop.active():x}). On the screen:\n"
                             f"{desktop.describe_screen()}")


def settled_look(desktop, window):
    """The window's pixels once drawn: the same in two looks a moment apart."""
    last = [desktop.capture(window)]

    def settled():
        time.sleep(0.2)
        now = desktop.capture(window)
        same = now.data == last[0].data
        last[0] = now
        return same

    assert poll(settled, QUICK), f"{window!r} keeps changing"
    return last[0]


def expect_same_pixels(desktop, window, before, why):
    """Once drawn again (a window just mapped is drawn a moment later), exactly as before."""
    if not poll(lambda: desktop.capture(window).data == before.data, QUICK):
        before.save_png(desktop.screenshot_path(f"{why}-before"))
        desktop.screenshot(f"{why}-after", window)
        raise AssertionError(f"{why}: the window does not look as it did before (both saved)")


@pytest.mark.parametrize("wm", MANAGERS)
@pytest.mark.parametrize("place", ["main", "result", "about", "closing"])
def test_minimised_window_comes_forward(desktop_session, place):
    session = desktop_session
    desktop, hands, program, layout = session.desktop, session.hands, session.program, session.layout
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role="mainWindow")
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    owners = []
    if place == "main":
        window = main
    elif place == "result":
        hands.click(main, layout.KANJI_PICTURE, bar)
        window = desktop.wait_for(WINDOW, role="resultWindow")
    elif place == "about":
        hands.menu(main, "h", "a")
        window = desktop.wait_for(WINDOW, role="aboutBox")
        owners = [main]
    else:
        desktop.close(main)
        window = expect_nag(desktop, layout)
        program.mark_urls()
        desktop.activate(window)
        # By the keyboard alone, which keeps its order (a manager's click-to-focus grab may hand
        # a click on after keys typed later). From Exit: the home-page box, the name, the
        # referral button, the e-mail, the friend's e-mail, the friend's name.
        hands.press("Tab", "Tab")
        hands.type("Ann")
        hands.press("Tab", "Tab")
        hands.type("ann@example.org")
        hands.press("Tab")
        hands.type("bob@example.org")
        hands.press("Tab")
        # The keyboard stays in the friend's name, its caret inside what was typed.
        hands.type("Bb")
        hands.press("Left")
    desktop.activate(window)
    expect_frame_centred(desktop, window, session.wm)
    # The caret of the closing screen blinks: its fields are checked by the referral instead.
    looks = settled_look(desktop, window) if place != "closing" else None

    # A box cannot be minimised on its own: the window it belongs to is, and takes it along.
    desktop.minimise(owners[0] if owners else window)
    assert not desktop.viewable(window), f"{place} is still on the screen"
    second_start(desktop, hands, program)
    expect_back(desktop, window, f"{place} after a later start")
    for owner in owners:
        assert desktop.viewable(owner), f"{owner!r}, which the box belongs to, is still minimised"
    expect_frame_centred(desktop, window, session.wm)
    assert kojiban.alive(), "the running copy ended"
    assert desktop.count(role="mainWindow") + desktop.count(role="resultWindow") <= 1 + len(owners), \
        f"a window came back that the user had not left:\n{desktop.describe_screen()}"

    if looks is not None:
        expect_same_pixels(desktop, window, looks, place)
    if place == "main":
        # Still idle: a reading starts as ever.
        hands.click(main, layout.KANJI_PICTURE, bar)
        desktop.wait_for(WINDOW, role="resultWindow")
    elif place == "about":
        hands.press("Return")
        desktop.gone(role="aboutBox")
        desktop.expect_active(main, why="after the About box")
    elif place == "closing":
        # No field was entered or left: the keys go on where they stopped.
        hands.type("o")
        hands.press("alt+n")
        expect_referral(program, "referral after coming forward", "Ann", "ann@example.org",
                        "Your Message\r\n", "Bob", "bob@example.org")
    desktop.screenshot(f"{place}-back")


# Starts of one user meet the same guard whatever their XDG_RUNTIME_DIR: as after su, sudo -u,
# or from ssh and cron.
RUNTIME = {
    "set": lambda program: program.run,
    "unset": lambda program: None,
    "relative": lambda program: "run",
    "elsewhere": lambda program: program.home,
}


# Under a window manager, which settles who has the keyboard as the later start's box goes: with
# none, that box's last focus request may reach the X server after the running copy's.
@pytest.mark.parametrize("wm", ["openbox"])
@pytest.mark.parametrize("first,second", [("set", "unset"), ("unset", "set"), ("set", "relative"),
                                          ("elsewhere", "set")])
def test_guard_whatever_the_runtime_folder(desktop_session, first, second):
    desktop, hands, program = desktop_session.desktop, desktop_session.hands, desktop_session.program
    os.chmod(program.home, 0o700)
    kojiban = program.start("kojiban", XDG_RUNTIME_DIR=RUNTIME[first](program))
    main = desktop.wait_for(STARTUP, role="mainWindow")
    assert desktop.count(title=BOX_TITLE) == 0, "a message box came with the first start"
    second_start(desktop, hands, program, XDG_RUNTIME_DIR=RUNTIME[second](program))
    assert desktop.count(role="mainWindow") == 1, \
        f"not exactly one main window:\n{desktop.describe_screen()}"
    assert kojiban.alive(), "the running copy ended"
    desktop.expect_active(main, seconds=QUICK, why="after the later start")
    desktop.close(main)
    nag = expect_nag(desktop, desktop_session.layout)
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()


@pytest.mark.parametrize("wm", MANAGERS)
def test_behind_another_program(desktop_session):
    """The user went on in another program: the later start brings the main window above it, or,
    where the manager keeps the keyboard where it is, the window asks for the user's attention."""
    session = desktop_session
    desktop, hands, program = session.desktop, session.hands, session.program
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role="mainWindow")
    with desktop.other_program_window() as other:
        desktop.activate(other)
        desktop.expect_above(other, main)
        second_start(desktop, hands, program)
        came = poll(lambda: desktop.active() == main.id or
                    "_NET_WM_STATE_DEMANDS_ATTENTION" in desktop.states(main), COMES_BACK)
        assert came, f"the main window neither came forward nor asked for attention:\n" \
                     f"{desktop.describe_screen()}"
        print("active" if desktop.active() == main.id else "asked for attention")
        if desktop.active() == main.id:
            desktop.expect_above(main, other)
    assert kojiban.alive(), "the running copy ended"
