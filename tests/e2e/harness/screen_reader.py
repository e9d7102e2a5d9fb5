"""A screen reader's view of the program through the accessibility bus (AT-SPI, with pyatspi),
written down as it goes. pyatspi connects once per process to the bus of the first case that
imports it, so it is imported only when a reader is made."""

import time

from .waiting import WINDOW, scaled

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

    def window_active(self, role, title, has):
        """Whether the program has made that window its active one."""
        window = self.window(role, title, has)
        return window is not None and self.state(window, self.pyatspi.STATE_ACTIVE)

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
