"""What a blind user hears: Orca itself, under openbox, with the program driven by keys alone.
Each moment's speech is kept in E2E_SHOTS/orca-<case>.txt."""

import os
import re

import pytest

from harness.orca import Orca
from harness.names import ROLE
from harness.waiting import STARTUP, WINDOW

pytestmark = [
    pytest.mark.shares("orca", reason="one Orca per user at a time: it waits for any other"),
    pytest.mark.parametrize("wm", ["openbox"]),
]

# "English, Japanese. Reading", said unasked with the focused Back button.
READING = re.compile(r"^[^,]+, [^.]+\. .+\.$")


@pytest.fixture
def orca(work, screen, session_bus, accessibility_bus):
    reader = Orca(work, screen, session_bus)
    yield reader
    reader.stop()


@pytest.mark.cost(40)
@pytest.mark.ctest("e2e_orca_{wm}")
def test_orca(desktop_session, session_bus, orca):
    desktop, hands, program = desktop_session.desktop, desktop_session.hands, desktop_session.program
    heard = []

    def moment(name, *texts, seconds=WINDOW):
        said = orca.expect_said(name, seconds, *texts)
        heard.append((name, said))
        orca.mark()
        return said

    def keys(name, *chords_and_texts):
        chords = [c for c in chords_and_texts if not isinstance(c, tuple)]
        hands.press(*chords)
        return moment(name, *[t for c in chords_and_texts if isinstance(c, tuple) for t in c])

    try:
        # No accessibility switch: Orca's running is what turns it on, as on a desktop.
        kojiban = program.start("kojiban", **session_bus.environment())
        main = desktop.wait_for(STARTUP, role=ROLE.main)
        title = main.title
        said = moment("start", f"{title} frame", "Draw a Kanji stone push button")
        # A control's key bindings are read as its shortcut: none is given.
        assert not any(re.search(r"\bSpace\b", line) for line in said), \
            f"a key was read with the picture: {said}"

        said = keys("wait", "space", ("Please Wait",))
        assert not any("frame" in line for line in said), f"the wait was said as a window: {said}"
        assert sum(line.count("Please Wait") for line in said) == 1, said
        assert any("statusbar" in line for line in said), f"the wait is no status: {said}"

        said = moment("reading", f"{title} frame", "Back push button")
        back = next(i for i, line in enumerate(said) if "Back push button" in line)
        assert back + 1 < len(said) and READING.match(said[back + 1]), \
            f"the reading was not said after Back: {said}"

        keys("Back", "Return", ("Draw a Kanji stone push button",))
        # Orca 43 names only a menu of role "menu" as it opens; Qt 6.4 gives the popup the role
        # "popup menu", named "Help" all the same, which Orca passes over: the first item is said.
        keys("Help menu", "alt+h", ("Online Help",))
        desktop.wait_for(popup=True)
        said = keys("About", "a", (f"{title} dialog", "OK push button"))
        about = next(line for line in said if line.startswith(f"{title} dialog"))
        assert len(about) > len(f"{title} dialog ") + 40, f"the About box was not read: {said}"
        keys("About closed", "Return", ("Draw a Kanji stone push button",))

        keys("File menu", "alt+f", ("Exit",))
        desktop.wait_for(popup=True)
        said = keys("closing screen", "x", (f"{title} dialog", "Exit push button"))
        arrival = next(line for line in said if line.startswith(f"{title} dialog"))
        # Each of the four appeals asks for regular visits.
        assert "regularly" in arrival, f"the appeal was not said on arrival: {said}"

        for name, expected in (("visit box", "Click Here To Visit"),
                               ("name field", "Your Name text"),
                               ("referral button", "Refer A Friend Now push button"),
                               ("e-mail field", "Your Email Address text"),
                               ("friend's e-mail field", "Friend's Email Address text"),
                               ("friend's name field", "Friend's Name text")):
            keys(f"Tab: {name}", "Tab", (expected,))
        keys("Shift+Tab: friend's e-mail field", "shift+Tab", ("Friend's Email Address text",))
        keys("a refused space", "space", ("Email Address Cannot Contain Space", "OK push button"))
        keys("message dismissed", "Return", ("Friend's Email Address text",))
        # A click enters a field as Tab does.
        nag = desktop.wait_for(role=ROLE.closing)
        hands.click(nag, desktop_session.layout.CLOSING_NAME)
        moment("click into the name field", "Your Name text")
        hands.press("alt+x")
        kojiban.wait_exit()
    finally:
        keep_record(desktop, heard, orca)


def keep_record(desktop, heard, orca):
    """Each moment's speech, in E2E_SHOTS/orca-<case>.txt."""
    shots = os.environ.get("E2E_SHOTS")
    if shots:
        os.makedirs(shots, exist_ok=True)
        with open(os.path.join(shots, f"orca-{desktop.case}.txt"), "w") as record:
            for name, said in heard + [("after the last moment", orca.said())]:
                record.write(f"== {name}\n" + "".join(f"   {line}\n" for line in said))


@pytest.mark.cost(20)
@pytest.mark.ctest("e2e_orca_{wm}_filled-field")
def test_orca_filled_field(desktop_session, session_bus, orca):
    """Shift+Tab back into a filled field: its name, then its whole contents."""
    desktop, hands, program = desktop_session.desktop, desktop_session.hands, desktop_session.program
    heard = []
    try:
        kojiban = program.start("kojiban", **session_bus.environment())
        desktop.wait_for(STARTUP, role=ROLE.main)
        heard.append(("start", orca.expect_said("start", WINDOW, "Draw a Kanji stone push button")))
        orca.mark()
        hands.press("alt+f")
        desktop.wait_for(popup=True)
        hands.press("x")
        desktop.wait_for(role=ROLE.closing)
        heard.append(("closing screen", orca.expect_said("closing", WINDOW, "Exit push button")))
        # From Exit: the visit box, the name, the referral button, the e-mail, the friend's e-mail.
        hands.press("Tab", "Tab", "Tab", "Tab", "Tab")
        orca.expect_said("friend's e-mail field", WINDOW, "Friend's Email Address text")
        hands.type("ann")
        hands.press("Tab")
        orca.expect_said("friend's name field", WINDOW, "Friend's Name text")
        orca.mark()
        hands.press("shift+Tab")
        said = orca.expect_said("back", WINDOW, "Friend's Email Address text")
        heard.append(("Shift+Tab back into the filled field", said))
        at = next(i for i, line in enumerate(said) if "Friend's Email Address text" in line)
        assert at + 1 < len(said) and re.match(r"^ann\b", said[at + 1]), \
            f"the field's contents were not read whole after its name: {said}"
        hands.press("alt+x")
        kojiban.wait_exit()
    finally:
        keep_record(desktop, heard, orca)
