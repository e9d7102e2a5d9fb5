"""Where a window manager changes the outcome: who has the keyboard, what stays on top, where
windows sit. Each story runs with none and under each manager of harness.wm.WINDOW_MANAGERS.

Keys go to whichever window has the keyboard (hands.press) wherever that is what the story
checks; windows are given the keyboard only through the window manager."""

import pytest

from harness.checks import expect_client, expect_frame_centred, expect_nag, expect_owned
from harness.names import BOX_TITLE, ROLE
from harness.steps import reading
from harness.waiting import STARTUP, WINDOW, holds
from harness.wm import WINDOW_MANAGERS, Story, stories

pytestmark = pytest.mark.ctest("{desk}_{function}")

# Room for a window manager to handle a late map request of a closing screen that should not come.
LATE_MAP = 0.2

# The ways back from the result window, taken in turn, each to whichever window has the keyboard.
BACK = (
    lambda s, result: s.hands.press("Return"),  # the focus starts on Back
    lambda s, result: s.hands.press("alt+b"),
    lambda s, result: s.hands.click(result, s.layout.RESULT_BACK, s.desktop.menu_bar_height(result)),
    lambda s, result: s.hands.menu(None, "f", "b"),
)


def left_to_nag(session, how):
    """The closing screen has come up in place of the window left, and has the keyboard."""
    nag = expect_nag(session.desktop, session.layout)
    session.desktop.expect_active(nag, why=f"after {how}")
    expect_frame_centred(session.desktop, nag, session.wm)
    return nag


def expect_wm(session):
    if session.wm is not None:
        session.wm.expect_running()


@pytest.mark.cost(45)
@pytest.mark.parametrize("wm", stories(WINDOW_MANAGERS, Story.DESKTOP))
def test_readings(desktop_session):
    """Eleven readings in a row, each window taking the keyboard from the one it replaces, Back
    never leaving the closing screen up; then Esc on the result window, and Enter ends the
    program."""
    session = desktop_session
    desktop, hands, program, layout = session.desktop, session.hands, session.program, session.layout
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    expect_frame_centred(desktop, main, session.wm)
    desktop.activate(main)
    for round_ in range(1, 12):
        hands.click(main, layout.KANJI_PICTURE, bar)
        result = desktop.wait_for(WINDOW, role=ROLE.result)
        desktop.expect_active(result)
        expect_frame_centred(desktop, result, session.wm)
        if round_ == 11:
            break
        BACK[(round_ - 1) % len(BACK)](session, result)
        again = desktop.wait_for(WINDOW, role=ROLE.main)
        assert again == main, f"round {round_}: Back brought a new main window"
        desktop.expect_active(main)
        desktop.gone(role=ROLE.result)
        holds(lambda: not desktop.shown(role=ROLE.closing), LATE_MAP,
              f"round {round_}: the closing screen stayed up after Back")
    hands.press("Escape")
    left_to_nag(session, "Esc on the result window")
    assert not desktop.shown(role=ROLE.main), "the main window came back on leaving the result window"
    hands.press("Return")
    kojiban.wait_exit()
    assert not desktop.windows(), f"windows left on the screen:\n{desktop.describe_screen()}"
    expect_wm(session)


def refused(session, what, nag):
    """The refusal's box lies above the closing screen, belongs to it, has the keyboard, and
    Enter closes it, handing the keyboard back."""
    desktop = session.desktop
    box = desktop.message_box()
    expect_owned(desktop, box, nag)
    desktop.expect_above(box, nag)
    desktop.expect_active(box)
    desktop.screenshot(f"box-{what}")
    session.hands.press("Return")
    desktop.gone(title=BOX_TITLE)
    desktop.expect_active(nag)


@pytest.mark.cost(20)
@pytest.mark.parametrize("wm", stories(WINDOW_MANAGERS, Story.DESKTOP))
def test_leaving(desktop_session):
    """Every way out of the main and the result window, the boxes of start-up, of the About
    box and of the closing screen."""
    session = desktop_session
    desktop, hands, program, layout = session.desktop, session.hands, session.program, session.layout

    # Start-up with a reminder due: the question is a window of its own, with the keyboard.
    program.write_duration(program.days_from_today(-20))
    first = program.start("first")
    box = desktop.message_box(STARTUP)
    desktop.expect_active(box)
    hands.press("alt+n")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    expect_frame_centred(desktop, main, session.wm)
    # A second copy's message has the keyboard; the running copy is left alone.
    second = program.start("second")
    box = desktop.message_box(STARTUP, pid=second.pid)
    desktop.expect_active(box)
    hands.press("Return")
    second.wait_exit()
    # The About box belongs to the window that opened it and lies above it.
    hands.menu(main, "h", "a")
    about = desktop.wait_for(WINDOW, role=ROLE.about)
    desktop.expect_active(about)
    expect_owned(desktop, about, main)
    desktop.expect_above(about, main)
    expect_frame_centred(desktop, about, session.wm)
    hands.press("Escape")
    desktop.gone(role=ROLE.about)
    desktop.expect_active(main)
    # File > Exit of the main window; Enter presses Exit.
    hands.menu(None, "f", "x")
    left_to_nag(session, "File > Exit of the main window")
    hands.press("Return")
    first.wait_exit()

    # The main window's close box; Space presses Exit too.
    copy = program.start("close-main")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    desktop.close(main)
    left_to_nag(session, "the main window's close box")
    hands.press("space")
    copy.wait_exit()

    # File > Exit of the result window.
    copy = program.start("result-menu")
    reading(session, desktop.wait_for(STARTUP, role=ROLE.main), keyboard=True)
    hands.menu(None, "f", "x")
    left_to_nag(session, "File > Exit of the result window")
    hands.press("Return")
    copy.wait_exit()

    # The result window's Exit button.
    copy = program.start("result-exit")
    result = reading(session, desktop.wait_for(STARTUP, role=ROLE.main), keyboard=True)
    hands.click(result, layout.RESULT_EXIT, desktop.menu_bar_height(result))
    left_to_nag(session, "the Exit button")
    hands.press("Return")
    copy.wait_exit()

    # The result window's close box; then the closing screen's own boxes.
    copy = program.start("result-close")
    result = reading(session, desktop.wait_for(STARTUP, role=ROLE.main), keyboard=True)
    desktop.close(result)
    nag = left_to_nag(session, "the result window's close box")
    if session.wm is not None:
        # Another program's window, even when the user activates it, stays below.
        with desktop.other_program_window("Other") as other:
            desktop.activate(other)
            desktop.expect_above(nag, other)
            # Back to the closing screen, as a click on it would (before the other window
            # goes: xfwm4 hands the keyboard to none when the active window is destroyed).
            desktop.activate(nag)
    hands.click(nag, layout.CLOSING_EMAIL)
    hands.press("space")
    refused(session, "space", nag)
    hands.press("alt+n")  # both addresses still their prompts
    refused(session, "proper", nag)
    hands.click(nag, layout.CLOSING_EMAIL)
    hands.type("a@b.example")
    hands.click(nag, layout.CLOSING_FRIEND_EMAIL)
    hands.type("a@b.example")
    hands.press("alt+n")
    refused(session, "distinct", nag)
    hands.click(nag, layout.CLOSING_FRIEND_EMAIL)
    hands.press("ctrl+a")
    hands.type("f@b.example")
    hands.press("alt+n")  # the name is still its prompt
    refused(session, "name", nag)
    hands.click(nag, layout.CLOSING_NAME)
    hands.type("Ann")
    # The hidden message field, emptied and left, holds its bare prompt.
    hands.click(nag, layout.CLOSING_FRIEND_NAME)
    hands.press("Tab", "ctrl+a", "BackSpace", "shift+Tab")
    hands.press("alt+n")
    refused(session, "message", nag)
    hands.click(nag, layout.CLOSING_FRIEND_NAME)
    hands.press("Tab")
    hands.type("Hi")
    hands.press("alt+n")  # the friend's name is still its prompt
    refused(session, "friend-name", nag)
    desktop.close(nag)
    copy.wait_exit()
    assert not desktop.windows(), f"windows left on the screen:\n{desktop.describe_screen()}"
    expect_wm(session)
