"""One copy per user, and always findable: a later start says "Application is already running"
and, once that is answered, brings the running copy's window forward as the user left it."""

import os

import pytest

from harness.checks import (expect_client, expect_frame_centred, expect_nag, expect_program_icon,
                            expect_referral)
from harness.names import BOX_TITLE, ROLE
from harness.steps import expect_same_pixels, reading, settled_capture
from harness.waiting import QUICK, STARTUP, WINDOW, poll
from harness.wm import MANAGERS, WINDOW_MANAGERS, Forward, Story, left_out, stories

# The running copy's window must be back within this (scaled) after the box is answered.
COMES_BACK = 2


def second_start(desktop, hands, program, name="second", **env):
    """A later start: its box, answered; it ends with status 0."""
    copy = program.start(name, **env)
    box = desktop.message_box(STARTUP, pid=copy.pid)
    assert desktop.count(pid=copy.pid) == 1, \
        f"the later start shows more than its box:\n{desktop.describe_screen()}"
    # Shown before any window of that copy, it still carries the program's icon.
    expect_program_icon(desktop, box)
    hands.keys(box, "Return")
    copy.wait_exit()
    return copy


def expect_back(desktop, window, why):
    """Viewable and with the keyboard, soon after the box was answered."""
    if not poll(lambda: desktop.viewable(window) and desktop.active() == window.id, COMES_BACK):
        raise AssertionError(f"{why}: {window!r} is not back (viewable: {desktop.viewable(window)}, "
                             f"active: 0x{desktop.active():x}). On the screen:\n"
                             f"{desktop.describe_screen()}")


# --- where the user left the program: each returns (the window, the windows that own it) ----


def left_main(session, main, bar):
    return main, []


def left_result(session, main, bar):
    return reading(session, main, bar), []


def left_about(session, main, bar):
    session.hands.menu(main, "h", "a")
    return session.desktop.wait_for(WINDOW, role=ROLE.about), [main]


def left_closing(session, main, bar):
    desktop, hands = session.desktop, session.hands
    desktop.close(main)
    window = expect_nag(desktop, session.layout)
    session.program.mark_urls()
    desktop.activate(window)
    # By the keyboard alone, which keeps its order (a manager's click-to-focus grab may hand a
    # click on after keys typed later). From Exit: the home-page box, the name, the referral
    # button, the e-mail, the friend's e-mail, the friend's name.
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
    return window, []


# --- and what still works once the window is back ---------------------------------------------


def main_still_idle(session, main, bar):
    reading(session, main, bar)


def result_back(session, main, bar):
    pass


def about_still_answers(session, main, bar):
    session.hands.press("Return")
    session.desktop.gone(role=ROLE.about)
    session.desktop.expect_active(main, why="after the About box")


def referral_goes_on(session, main, bar):
    # No field was entered or left: the keys go on where they stopped.
    session.hands.type("o")
    session.hands.press("alt+n")
    expect_referral(session.program, "referral after coming forward", "Ann", "ann@example.org",
                    "Your Message\r\n", "Bob", "bob@example.org")


# Where the user left the program, what then still works, and whether its pixels can be compared
# (the caret of the closing screen blinks: its fields are checked by the referral instead).
PLACES = {
    "main": (left_main, main_still_idle, True),
    "result": (left_result, result_back, True),
    "about": (left_about, about_still_answers, True),
    "closing": (left_closing, referral_goes_on, False),
}


def minimised_cases():
    """Each place under each manager that tells the story; a box under a manager that leaves
    modal boxes up when their window is minimised is left out, as it cannot be minimised."""
    cases = []
    for place in PLACES:
        for key, manager in MANAGERS.items():
            why = left_out(key, Story.MINIMISED)
            # The About box is the one place that is a box open on a window.
            if why is None and place == "about" and not manager.minimises_boxes:
                why = f"{manager.name} keeps a modal box up when its window is minimised"
            marks = [pytest.mark.not_in_ctest(reason=why)] if why else []
            cases.append(pytest.param(place, key, marks=marks, id=f"{place}-{key}"))
    return cases


@pytest.mark.ctest("e2e_wm_{wm}_come-forward-{place}")
@pytest.mark.parametrize("place, wm", minimised_cases())
def test_minimised_window_comes_forward(desktop_session, place):
    session = desktop_session
    desktop, program, layout = session.desktop, session.program, session.layout
    leave, afterwards, same_look = PLACES[place]
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    window, owners = leave(session, main, bar)
    desktop.activate(window)
    expect_frame_centred(desktop, window, session.wm)
    looks = settled_capture(desktop, window) if same_look else None

    # A box cannot be minimised on its own: the window it belongs to is, and takes it along.
    desktop.minimise(owners[0] if owners else window)
    assert poll(lambda: not desktop.viewable(window), QUICK), f"{place} is still on the screen"
    second_start(desktop, session.hands, program)
    expect_back(desktop, window, f"{place} after a later start")
    for owner in owners:
        assert desktop.viewable(owner), f"{owner!r}, which the box belongs to, is still minimised"
    expect_frame_centred(desktop, window, session.wm)
    assert kojiban.alive(), "the running copy ended"
    assert desktop.count(role=ROLE.main) + desktop.count(role=ROLE.result) <= 1 + len(owners), \
        f"a window came back that the user had not left:\n{desktop.describe_screen()}"
    if looks is not None:
        expect_same_pixels(desktop, window, looks, place)
    afterwards(session, main, bar)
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
@pytest.mark.ctest("e2e_wm_{wm}_guard-runtime-{first}-{second}")
@pytest.mark.parametrize("wm", ["openbox"])
@pytest.mark.parametrize("first,second", [("set", "unset"), ("unset", "set"), ("set", "relative"),
                                          ("elsewhere", "set")])
def test_guard_whatever_the_runtime_folder(desktop_session, first, second):
    desktop, hands, program = desktop_session.desktop, desktop_session.hands, desktop_session.program
    os.chmod(program.home, 0o700)
    kojiban = program.start("kojiban", XDG_RUNTIME_DIR=RUNTIME[first](program))
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    assert desktop.count(title=BOX_TITLE) == 0, "a message box came with the first start"
    second_start(desktop, hands, program, XDG_RUNTIME_DIR=RUNTIME[second](program))
    assert desktop.count(role=ROLE.main) == 1, \
        f"not exactly one main window:\n{desktop.describe_screen()}"
    assert kojiban.alive(), "the running copy ended"
    desktop.expect_active(main, seconds=QUICK, why="after the later start")
    desktop.close(main)
    nag = expect_nag(desktop, desktop_session.layout)
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()


def came_forward(desktop, main, other):
    """The main window is above the other program's and has the keyboard."""
    desktop.expect_active(main, seconds=COMES_BACK, why="the later start did not bring it forward")
    desktop.expect_above(main, other)


def asked_for_attention(desktop, main, other):
    """The other program keeps the keyboard and stays on top; the main window asks for the
    user's attention instead."""
    if not poll(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" in desktop.states(main), COMES_BACK):
        raise AssertionError(f"the main window did not ask for attention: {desktop.states(main)}")
    assert desktop.active() == other.id, \
        f"the keyboard left the other program:\n{desktop.describe_screen()}"
    desktop.expect_above(other, main)


OUTCOMES = {Forward.TAKES_KEYBOARD: came_forward, Forward.ASKS_ATTENTION: asked_for_attention}


@pytest.mark.ctest("{desk}_come-forward-behind-another")
@pytest.mark.parametrize("wm", stories(WINDOW_MANAGERS, Story.COME_FORWARD))
def test_behind_another_program(desktop_session, wm):
    """The user went on in another program: the later start brings the main window forward, as
    the manager's row in harness.wm.MANAGERS expects; with none, the program raises itself and
    takes the keyboard."""
    session = desktop_session
    desktop, hands, program = session.desktop, session.hands, session.program
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    with desktop.other_program_window() as other:
        desktop.activate(other)
        desktop.expect_above(other, main)
        second_start(desktop, hands, program)
        expected = MANAGERS[wm].forward if wm in MANAGERS else Forward.TAKES_KEYBOARD
        OUTCOMES[expected](desktop, main, other)
    assert kojiban.alive(), "the running copy ended"
