"""The program as a screen reader meets it, through the accessibility bus (AT-SPI, with pyatspi):
each window's tree (roles, names, descriptions, actions), what is announced while a reading
finishes and as the closing screen appears, presses through the actions, and a referral filled
through the editable-text interface. This checks what Orca's speech does not show; test_orca.py
hears Orca itself. Every window's tree and what was announced go to E2E_SHOTS/a11y-<wm>.txt.

pyatspi connects once per process to the bus of the first case: CTest runs each case in a
process of its own."""

import os
import sys

import pytest

from harness.checks import expect_referral
from harness.names import ROLE
from harness.screen_reader import ScreenReader, describe
from harness.waiting import QUICK, STARTUP, WINDOW

NAME, EMAIL, FRIEND_EMAIL, FRIEND_NAME = " Zoë & Ann ", "zoe@example.org", "bob@example.org", "Bob #1"
MAIN_HAS = ("push button", "Draw a Kanji stone")


def expect_no_frames_inside(reader, window):
    """Only a window is a frame: panels that hold and colour controls are passed over."""
    inner = [describe(node) for node in reader.find_all(window, "frame") if node != window]
    assert not inner, f"decorative containers announced as frames: {inner}"


@pytest.mark.ctest("e2e_a11y_{wm}", wm={"none": "bare"})
@pytest.mark.parametrize("wm", ["none", "openbox"])
def test_screen_reader(desktop_session, session_bus, accessibility_bus, wm):
    desktop, hands, program = desktop_session.desktop, desktop_session.hands, desktop_session.program
    assert "pyatspi" not in sys.modules, "pyatspi is bound to an earlier case's bus: one case a process"
    os.environ.update(DISPLAY=desktop_session.screen.name, **session_bus.environment())
    shots = os.environ.get("E2E_SHOTS") or "/tmp/e2e-screenshots"
    os.makedirs(shots, exist_ok=True)
    with open(os.path.join(shots, f"a11y-{wm}.txt"), "w", encoding="utf-8") as out:
        walk(ScreenReader(out), desktop, hands, program, session_bus)


def walk(reader, desktop, hands, program, session_bus):
    kojiban = program.start("kojiban", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                            **session_bus.environment())
    main_x = desktop.wait_for(STARTUP, role=ROLE.main)
    title = main_x.title

    def user_keys(*chords):
        """Keys typed into the main window, as a user would, once it has the keyboard: the X
        input focus is there and the program has made that window its active one."""
        desktop.activate(desktop.wait_for(role=ROLE.main))
        assert reader.pump(QUICK, lambda: reader.window_active("frame", title, MAIN_HAS)), \
            "the main window has the keyboard but the program did not make it active"
        for chord in chords:
            hands.press(chord)
            reader.pump(0.3)

    # The main window.
    main = reader.await_window("main window", "frame", title, MAIN_HAS, seconds=STARTUP)
    kanji = reader.expect(main, "push button", "Draw a Kanji stone")
    assert kanji.description, "the kanji picture has no description"
    links = reader.find_all(main, "link")
    assert links, "no links on the main window"
    for link in links:
        reader.expect(main, "link", link.name)
    expect_no_frames_inside(reader, main)

    # A reading, through the picture's Press action; then what is said as the result window opens.
    reader.listen()
    reader.press(kanji)
    result = reader.await_window("result window", "frame", title, ("push button", "Back"))
    desktop.activate(desktop.wait_for(role=ROLE.result))
    back = reader.find(result, "push button", "Back")
    assert reader.pump(5, lambda: reader.state(back, reader.pyatspi.STATE_FOCUSED) and any(
        line.startswith(("focus:", "object:state-changed:focused")) and "'Back'" in line
        for line in reader.heard)), f"the focus was not announced on Back; heard {reader.heard}"
    reader.pump(0.5)
    spoken = reader.stop_listening("a reading finishes")
    # The wait is a status, not a window; where the main window had the keyboard (a window
    # manager gave it), the keyboard waited on it, not on a link.
    assert "object:state-changed:showing: status bar ''" in spoken, f"no status for the wait: {spoken}"
    if desktop.wm_check() is not None:
        assert any(line.startswith(("focus:", "object:state-changed:focused")) and
                   "status bar" in line for line in spoken), f"the wait was not focused: {spoken}"
    labels = [node.name for node in reader.find_all(result, "label")]
    try:
        english = labels[labels.index("English Name") + 1]
        japanese = labels[labels.index("Japanese Name") + 1]
        reading = labels[labels.index("More About Kanji") + 1]
    except (ValueError, IndexError):
        raise AssertionError(f"the result window's labels are not in reading order: {labels}")
    # A screen reader speaks the window that became active, then the focused control with its
    # description: between them, the title, both names and the reading must be said.
    assert any(line.startswith("window:activate:") and line.endswith(f"-> {title!r}")
               for line in spoken), f"the result window's activation was not announced: {spoken}"
    focus_lines = [line for line in spoken
                   if "'Back'" in line and line.startswith(("focus:", "object:state-changed:focused"))]
    assert any(all(part in line for part in (english, japanese, reading.strip()))
               for line in focus_lines), \
        f"the focus on Back does not carry {english!r}, {japanese!r}, {reading!r}: {focus_lines}"
    reader.expect(result, "push button", "Exit")
    reader.expect(result, "image", f"{english} ({japanese})", acts=())
    for link in reader.find_all(result, "link"):
        reader.expect(result, "link", link.name)
    expect_no_frames_inside(reader, result)

    # Back, through its action: the main window returns.
    reader.press(back)
    reader.await_window("main window after Back", "frame", title, MAIN_HAS)

    # The About box, opened from the Help menu by keys.
    user_keys("alt+h")
    # The next key belongs to the menu, so it waits until the menu is there to take it.
    about_item = lambda: reader.application() and reader.find_all(  # noqa: E731
        reader.application(), "menu item", "About Software")
    assert reader.pump(WINDOW, about_item), 'Alt+H opened no Help menu with "About Software"'
    hands.press("a")
    about = reader.await_window("About box", "dialog", title, ("push button", "OK"))
    links = reader.find_all(about, "link")
    assert len(links) == 2, f"the About box has {len(links)} links, not 2"
    for link in links:
        reader.expect(about, "link", link.name)
    for image in reader.find_all(about, "image"):
        assert not reader.state(image, reader.pyatspi.STATE_FOCUSABLE), \
            f"the decorative {describe(image)} is in the Tab order"
    reader.press(reader.find(about, "push button", "OK"))
    assert reader.pump(QUICK, lambda: reader.window("dialog", title, ("push button", "OK")) is None), \
        "the About box stayed after OK"

    # Leaving: the closing screen is a dialog with a title, read with its appeal as it opens.
    reader.listen()
    user_keys("alt+f", "x")
    nag = reader.await_window("closing screen", "dialog", title, ("push button", "Exit"))
    reader.pump(0.5)
    reader.stop_listening("the closing screen appears")
    visits = [node for node in reader.find_all(nag, "push button")
              if node.name.startswith("Click Here To Visit ") and node.name.endswith(" Now")]
    assert len(visits) == 1, f"no single visit button: {[describe(node) for node in visits]}"
    visit = reader.expect(nag, "push button", visits[0].name)
    assert "check box" not in [node.getRoleName() for node in reader.find_all(nag)], \
        "a check box is still announced on the closing screen"
    softwares = reader.expect(nag, "link", "Click Here To Visit Velmora Softwares")
    expect_no_frames_inside(reader, nag)
    fields = {}
    for name in ("Your Name", "Your Email Address", "Friend's Name", "Friend's Email Address",
                 "Your Message"):
        fields[name] = reader.find(nag, "text", name)
        try:
            fields[name].queryEditableText()
        except NotImplementedError:
            raise AssertionError(f"the field {name!r} is not editable through AT-SPI")
    submit = reader.expect(nag, "push button", "Refer A Friend Now")

    program.mark_urls()
    reader.press(visit)
    assert reader.pump(QUICK, lambda: program.new_urls() == [program.page("home-page")]), \
        f"pressing {describe(visit)} handed over {program.new_urls()}"
    program.mark_urls()
    reader.press(softwares)
    assert reader.pump(QUICK, lambda: program.new_urls() == [program.page("velmorasoftwares")]), \
        f"pressing {describe(softwares)} handed over {program.new_urls()}"
    for name, value in (("Your Name", NAME), ("Your Email Address", EMAIL),
                        ("Friend's Email Address", FRIEND_EMAIL), ("Friend's Name", FRIEND_NAME)):
        fields[name].queryEditableText().setTextContents(value)
    reader.pump(0.3)
    for name, value in (("Your Name", NAME), ("Friend's Name", FRIEND_NAME)):
        text = fields[name].queryText()
        assert text.getText(0, -1) == value, \
            f"the field {name!r} holds {text.getText(0, -1)!r} after setting {value!r}"
    program.mark_urls()
    reader.press(submit)
    sent = reader.pump(QUICK, program.new_urls)
    expect_referral(program, "the referral through AT-SPI", NAME.strip(), EMAIL, "Your Message\r\n",
                    FRIEND_NAME, FRIEND_EMAIL)
    reader.out.write(f"\n== referral handed to the browser\n  {sent[0] if sent else None}\n")

    # Exit ends the program at once, before it can answer the press.
    try:
        reader.press(reader.find(nag, "push button", "Exit"))
    except Exception:
        pass
    kojiban.wait_exit()
    reader.out.write("\n== done\n")
