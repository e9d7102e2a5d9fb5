"""The program as a screen reader meets it, through the accessibility bus (AT-SPI, with pyatspi):
each window's tree (roles, names, descriptions, actions), what is announced while a reading
finishes and as the closing screen appears, presses through the actions, and a referral filled
through the editable-text interface. This checks what Orca's speech does not show; test_orca.py
hears Orca itself. Every window's tree and what was announced go to E2E_SHOTS/a11y-<wm>.txt.

pyatspi connects once per process to the bus of the first case: CTest runs each case in a
process of its own."""

import os
import sys
import time
from urllib.parse import parse_qsl, urlsplit

import pytest

from harness.waiting import QUICK, STARTUP, WINDOW, scaled

NAME, EMAIL, FRIEND_EMAIL, FRIEND_NAME = " Zoë & Ann ", "zoe@example.org", "bob@example.org", "Bob #1"
EVENTS = ["focus:", "object:state-changed:focused", "object:state-changed:active",
          "window:activate", "window:create", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:announcement",
          "object:state-changed:showing"]


class ScreenReader:
    """A screen reader's view of the program through pyatspi, written down as it goes."""

    def __init__(self, out):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi, self.GLib = pyatspi, GLib
        self.out = out
        self.heard = []  # what a screen reader would be told, one event a line
        self.recording = False
        pyatspi.Registry.registerEventListener(self._on_event, *EVENTS)

    # The event loop runs only while the case waits here, so that events arrive.
    def pump(self, seconds, until=lambda: False):
        deadline = time.monotonic() + scaled(seconds)
        context = self.GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            value = until()
            if value:
                return value
            time.sleep(0.02)
        return until()

    def state(self, acc, which):
        try:
            return acc.getState().contains(which)
        except Exception:
            return False

    @staticmethod
    def actions(acc):
        try:
            action = acc.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def press(self, acc, name="Press"):
        action = acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == name:
                action.doAction(i)
                return
        raise AssertionError(f"{describe(acc)} has no {name} action")

    def showing_children(self, acc):
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None and self.state(child, self.pyatspi.STATE_SHOWING):
                yield child

    def dump(self, acc, depth=0):
        """Writes the tree a screen reader walks: the showing objects only."""
        line = "  " * depth + describe(acc)
        acts = self.actions(acc)
        if acts:
            line += " actions " + ",".join(acts)
        if self.state(acc, self.pyatspi.STATE_FOCUSABLE):
            line += " [focusable]"
        self.out.write(line + "\n")
        for child in self.showing_children(acc):
            self.dump(child, depth + 1)

    def find_all(self, acc, role=None, name=None):
        found = []

        def walk(node):
            if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                found.append(node)
            for child in self.showing_children(node):
                walk(child)

        walk(acc)
        return found

    def find(self, acc, role, name):
        matches = self.find_all(acc, role, name)
        assert len(matches) == 1, f"expected one {role} {name!r}, found {len(matches)}"
        return matches[0]

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "kojiban":
                return app
        return None

    def window(self, role, title, has):
        """The showing top-level window with this role that holds an object `has` names."""
        app = self.application()
        if app is None:
            return None
        try:
            for top in self.showing_children(app):
                if top.getRoleName() == role and top.name == title and self.find_all(top, *has):
                    return top
        except self.GLib.GError:
            pass  # a window that went while it was read (the result window after Back): again
        return None

    def await_window(self, what, role, title, has, seconds=WINDOW):
        found = self.pump(seconds, lambda: self.window(role, title, has))
        assert found, f"no {what} ({role} {title!r}) within {seconds} s"
        self.out.write(f"\n== {what}\n")
        self.dump(found)
        return found

    def expect(self, acc, role, name, acts=("Press",), focusable=True):
        node = self.find(acc, role, name)
        got = self.actions(node)
        for act in acts:
            assert act in got, f"{describe(node)} lacks the {act} action (has {got})"
        if focusable:
            assert self.state(node, self.pyatspi.STATE_FOCUSABLE), \
                f"{describe(node)} cannot take the keyboard focus"
        return node

    def active(self):
        app = self.application()
        return app and any(self.state(top, self.pyatspi.STATE_ACTIVE)
                           for top in self.showing_children(app))

    def _on_event(self, event):
        if not self.recording:
            return
        try:
            what = describe(event.source)
        except Exception as error:
            what = f"? {type(error).__name__} {error}"
        detail = event.any_data if isinstance(event.any_data, str) else ""
        if event.type.startswith("object:state-changed:") and not event.detail1:
            return  # a state that went away is not spoken
        self.heard.append(f"{event.type}: {what}" + (f" -> {detail!r}" if detail else ""))

    def listen(self):
        self.heard.clear()
        self.recording = True

    def stop_listening(self, what):
        self.recording = False
        self.out.write(f"\n== announced: {what}\n")
        for line in self.heard:
            self.out.write(f"  {line}\n")
        return list(self.heard)


def describe(acc):
    text = f"{acc.getRoleName()} {acc.name!r}"
    if acc.description:
        text += f" ({acc.description!r})"
    return text


def expect_no_frames_inside(reader, window):
    """Only a window is a frame: panels that hold and colour controls are passed over."""
    inner = [describe(node) for node in reader.find_all(window, "frame") if node != window]
    assert not inner, f"decorative containers announced as frames: {inner}"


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
    main_x = desktop.wait_for(STARTUP, role="mainWindow")
    title = main_x.title

    def user_keys(role, *chords):
        """Keys typed into a window, as a user would, once the program has the keyboard."""
        desktop.activate(desktop.wait_for(role=role))
        # Keys that arrive before the program has taken the focus in are lost.
        assert reader.pump(QUICK * 2, reader.active), f"{role} did not become active"
        for chord in chords:
            hands.press(chord)
            reader.pump(0.3)

    # The main window.
    main = reader.await_window("main window", "frame", title, ("push button", "Draw a Kanji stone"),
                               seconds=STARTUP)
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
    desktop.activate(desktop.wait_for(role="resultWindow"))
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
    reader.await_window("main window after Back", "frame", title, ("push button", "Draw a Kanji stone"))

    # The About box, opened from the Help menu by keys.
    user_keys("mainWindow", "alt+h")
    # The next key belongs to the menu, so it waits until the menu is there to take it.
    about_item = lambda: reader.application() and reader.find_all(  # noqa: E731
        reader.application(), "menu item", "About Software")
    if not reader.pump(3, about_item):
        # Seen under openbox only, now and then: the first Alt+H after Back opens nothing, a
        # second one does. Noted in the output so that it stays visible.
        print("Alt+H opened no menu within 3 s; pressed again")
        hands.press("alt+h")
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
    user_keys("mainWindow", "alt+f", "x")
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
    assert reader.pump(QUICK, program.new_urls), "the referral reached no browser"
    reader.pump(0.3)
    sent = program.new_urls()
    assert len(sent) == 1, f"expected one referral, got {sent}"
    parts = urlsplit(sent[0])
    site_root = program.site_root
    want = [("page", "tuva-refer-a-friend"), ("taf1", NAME.strip()), ("taf2", EMAIL),
            ("taf3", "Your Message\r\n"), ("taf4", FRIEND_NAME), ("taf5", FRIEND_EMAIL),
            ("taf6", site_root + "/kojiban/")]
    got = parse_qsl(parts.query, keep_blank_values=True, encoding="utf-8")
    assert f"{parts.scheme}://{parts.netloc}{parts.path}" == site_root + "/kojiban/ssd.php" \
        and got == want, f"the referral {sent[0]!r} decodes to {got}, not {want}"
    reader.out.write(f"\n== referral handed to the browser\n  {sent[0]}\n")

    # Exit ends the program at once, before it can answer the press.
    try:
        reader.press(reader.find(nag, "push button", "Exit"))
    except Exception:
        pass
    kojiban.wait_exit()
    reader.out.write("\n== done\n")
