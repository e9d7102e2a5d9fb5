"""The desktop as the user sees it, read through the X protocol (python-xlib).

Windows are the program's own top-level windows, found the same way under any window manager:
the manager's _NET_CLIENT_LIST when it keeps one, else the client (the window with WM_STATE)
inside each of the root's children, which with no manager are the windows themselves. Ids and
geometry are always those of the client, in root coordinates, never of a manager's frame.
"""

import os
from contextlib import contextmanager

from PIL import Image as PillowImage
from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

from .names import BOX_TITLE
from .waiting import QUICK, WINDOW, poll, scaled


class Window:
    """A top-level window as it was when found; geometry() asks again."""

    def __init__(self, desktop, wid, pid, role, title, popup):
        self.desktop = desktop
        self.id = wid
        self.pid = pid
        self.role = role
        self.title = title
        self.popup = popup

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def __repr__(self):
        kind = "popup" if self.popup else f"role={self.role or '-'}"
        return f"<0x{self.id:x} {kind} pid={self.pid} {self.title!r}>"

    def geometry(self):
        return self.desktop.geometry(self)

    def shown(self):
        return self in self.desktop.windows()


class Image:
    """Pixels of a window as the X server has them (24-bit TrueColor)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        b, g, r = self.data[4 * (y * self.width + x):4 * (y * self.width + x) + 3]
        return r, g, b

    def count(self, rect, kind):
        """How many pixels of rect (x, y, w, h) are red (the Please Wait panel) or lit (not
        near black)."""
        x0, y0, w, h = rect
        n = 0
        for y in range(max(y0, 0), min(y0 + h, self.height)):
            for x in range(max(x0, 0), min(x0 + w, self.width)):
                r, g, b = self.pixel(x, y)
                if kind == "red":
                    n += r >= 200 and g <= 80 and b <= 80
                elif kind == "lit":
                    n += r + g + b > 90
                else:
                    raise ValueError(kind)
        return n

    def save_png(self, path):
        # The X server's pixels are B, G, R and a spare byte.
        PillowImage.frombuffer("RGB", (self.width, self.height), bytes(self.data), "raw", "BGRX",
                               0, 1).save(path)


class Desktop:
    def __init__(self, screen, shots, case):
        self.screen = screen
        self.x = screen.x
        self.root = screen.root
        self.shots = shots
        self.case = case
        self._atoms = {}

    # --- properties ---------------------------------------------------------------------

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.x.intern_atom(name)
        return self._atoms[name]

    def _window(self, wid):
        return self.x.create_resource_object("window", wid)

    def _property(self, wid, name, kind=X.AnyPropertyType):
        try:
            reply = self._window(wid).get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None
        return reply.value if reply is not None else None

    def _ids(self, wid, name):
        value = self._property(wid, name, Xatom.WINDOW)
        return list(value) if value is not None else []

    def _text(self, wid, name, kind):
        value = self._property(wid, name, kind)
        if value is None:
            return None
        if isinstance(value, bytes):
            return value.decode("utf-8", "replace")
        return str(value)

    def title_of(self, wid):
        title = self._text(wid, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        return title if title is not None else (self._text(wid, "WM_NAME", Xatom.STRING) or "")

    def _viewable(self, wid):
        try:
            attributes = self._window(wid).get_attributes()
        except xerror.XError:
            return None
        return attributes if attributes.map_state == X.IsViewable else None

    def _children(self, wid):
        try:
            return [child.id for child in self._window(wid).query_tree().children]
        except xerror.XError:
            return []

    def _client_of(self, wid, depth=0):
        """The window with WM_STATE at or below wid (a manager's frame holds it), else wid."""
        if self._property(wid, "WM_STATE") is not None:
            return wid
        if depth < 4:
            for child in self._children(wid):
                client = self._client_of(child, depth + 1)
                if client != child or self._property(child, "WM_STATE") is not None:
                    return client
        return wid

    # --- the window manager -------------------------------------------------------------

    def wm_check(self):
        """The running window manager's check window, or None (none, or one that has gone)."""
        check = self._ids(self.root.id, "_NET_SUPPORTING_WM_CHECK")
        if len(check) != 1 or self._ids(check[0], "_NET_SUPPORTING_WM_CHECK") != check:
            return None
        return check[0]

    def wm_name(self):
        check = self.wm_check()
        return self._text(check, "_NET_WM_NAME", self.atom("UTF8_STRING")) if check else None

    # --- windows ------------------------------------------------------------------------

    def _describe(self, wid, popup):
        if not self._viewable(wid):
            return None
        pid = self._property(wid, "_NET_WM_PID", Xatom.CARDINAL)
        return Window(self, wid, int(pid[0]) if pid is not None and len(pid) == 1 else 0,
                      self._text(wid, "WM_WINDOW_ROLE", Xatom.STRING) or "",
                      self.title_of(wid), popup)

    def _client_ids(self):
        """Top-level client windows, bottom to top where the manager says so."""
        check = self.wm_check()
        if check is not None:
            listed = (self._property(self.root.id, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW) or
                      self._property(self.root.id, "_NET_CLIENT_LIST", Xatom.WINDOW))
            if listed is not None:
                return list(listed)
        ids = []
        for child in self._children(self.root.id):
            if child == check:
                continue
            attributes = self._viewable(child)
            if attributes and not attributes.override_redirect and attributes.win_class != X.InputOnly:
                ids.append(self._client_of(child))
        return ids

    def _popup_ids(self):
        check = self.wm_check()
        ids = []
        for child in self._children(self.root.id):
            attributes = self._viewable(child)
            if (child != check and attributes and attributes.override_redirect and
                    attributes.win_class != X.InputOnly):
                ids.append(child)
        return ids

    def windows(self):
        """Every viewable top-level: the clients, then popups (open menus)."""
        found = [self._describe(wid, False) for wid in self._client_ids()]
        found += [self._describe(wid, True) for wid in self._popup_ids()]
        return [window for window in found if window is not None]

    def find(self, role=None, title=None, pid=None, popup=None):
        def matches(window):
            return ((role is None or window.role == role) and
                    (title is None or window.title == title) and
                    (pid is None or window.pid == pid) and
                    (popup is None or window.popup == popup))
        return [window for window in self.windows() if matches(window)]

    def shown(self, **selector):
        return bool(self.find(**selector))

    def count(self, **selector):
        return len(self.find(**selector))

    def describe_screen(self):
        lines = []
        for window in self.windows():
            x, y, w, h = self.geometry(window) or (0, 0, 0, 0)
            lines.append(f"  {window!r} at {x},{y} {w}x{h}")
        lines = lines or ["  (no window)"]
        focus = self.x.get_input_focus().focus
        focus = focus if isinstance(focus, int) else focus.id
        lines.append(f"  the keyboard: active 0x{self.active():x}, X input focus 0x{focus:x}")
        return "\n".join(lines)

    def wait_for(self, seconds=WINDOW, why=None, **selector):
        """The first window that matches, polling every 10 ms; fails after seconds (scaled)."""
        found = poll(lambda: self.find(**selector), seconds)
        if not found:
            raise AssertionError(
                f"{why or 'no window'} ({_selector_text(selector)}) within {scaled(seconds):g} s; "
                f"on the screen:\n{self.describe_screen()}")
        return found[0]

    def gone(self, seconds=QUICK, **selector):
        if not poll(lambda: not self.find(**selector), seconds):
            raise AssertionError(f"still shown after {scaled(seconds):g} s: {self.find(**selector)}")

    def message_box(self, seconds=WINDOW, pid=None):
        return self.wait_for(seconds, why="no message box", title=BOX_TITLE, pid=pid)

    def geometry(self, window):
        """(x, y, w, h) of the client in root coordinates; None when it has gone."""
        try:
            w = self._window(window.id)
            size = w.get_geometry()
            origin = self.root.translate_coords(w, 0, 0)
        except xerror.XError:
            return None
        return origin.x, origin.y, size.width, size.height

    def frame_extents(self, window):
        value = self._property(window.id, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(value) if value is not None and len(value) == 4 else (0, 0, 0, 0)

    def states(self, window):
        """The names of the window's _NET_WM_STATE atoms."""
        value = self._property(window.id, "_NET_WM_STATE", Xatom.ATOM) or []
        return {self.x.get_atom_name(atom) for atom in value}

    def work_area(self):
        """(x, y, w, h) of the screen less the managers' panels: _NET_WORKAREA of the first
        desktop, or the whole screen."""
        value = self._property(self.root.id, "_NET_WORKAREA", Xatom.CARDINAL)
        if value is not None and len(value) >= 4:
            return tuple(value[:4])
        return 0, 0, self.screen.width, self.screen.height

    def icons(self, window):
        """_NET_WM_ICON as {side: (0xAARRGGBB, ...)}, one entry per square picture."""
        value = list(self._property(window.id, "_NET_WM_ICON", Xatom.CARDINAL) or [])
        pictures = {}
        while len(value) >= 2:
            width, height = value[0], value[1]
            pixels = value[2:2 + width * height]
            del value[:2 + width * height]
            if width == height:
                pictures[width] = tuple(p & 0xffffffff for p in pixels)
        return pictures

    def transient_for(self, window):
        value = self._ids(window.id, "WM_TRANSIENT_FOR")
        return value[0] if value else None

    def size_hints(self, window):
        """WM_NORMAL_HINTS as (flags, x, y, width, height), or None."""
        value = self._property(window.id, "WM_NORMAL_HINTS", Xatom.WM_SIZE_HINTS)
        if value is None or len(value) < 5:
            return None
        flags, x, y, width, height = value[:5]
        x, y = (v - (1 << 32) if v >= 1 << 31 else v for v in (x, y))
        return flags, x, y, width, height

    def user_time(self, window):
        """_NET_WM_USER_TIME, which goes with a request for the keyboard; None if unset."""
        value = self._property(window.id, "_NET_WM_USER_TIME", Xatom.CARDINAL)
        return value[0] if value is not None and len(value) == 1 else None

    def window_ids_of(self, pid):
        """Every window in the tree, mapped or not, that says it belongs to pid."""
        found, pending = [], [self.root.id]
        while pending:
            wid = pending.pop()
            owner = self._property(wid, "_NET_WM_PID", Xatom.CARDINAL)
            if owner is not None and list(owner) == [pid]:
                found.append(wid)
            pending += self._children(wid)
        return found

    # --- focus and stacking -------------------------------------------------------------

    def _top_level_of(self, wid):
        while True:
            try:
                tree = self._window(wid).query_tree()
            except xerror.XError:
                return 0
            if tree.parent == 0 or tree.parent.id == self.root.id:
                return self._client_of(wid)
            wid = tree.parent.id

    def _focus_top_level(self):
        focus = self.x.get_input_focus().focus
        if isinstance(focus, int) or focus.id == self.root.id:
            return 0
        return self._top_level_of(focus.id)

    def active(self):
        """The id of the window with the keyboard; 0 for none. Under a manager, the one it names
        (_NET_ACTIVE_WINDOW) once the X input focus is there too: a manager may name a window
        before the window has taken the focus it was offered (WM_TAKE_FOCUS), and a key
        pressed meanwhile goes to the window before."""
        focus = self._focus_top_level()
        if self.wm_check() is not None:
            value = self._ids(self.root.id, "_NET_ACTIVE_WINDOW")
            named = value[0] if value else 0
            return named if named == focus else 0
        return focus

    def activate(self, window):
        """Gives the window the keyboard as a user would: through the manager (as a task bar
        asks, _NET_ACTIVE_WINDOW), with none by raising and focusing it. A window that has the
        keyboard already is left alone, as a user would just type: a manager that takes the
        request after the keys that follow (mutter stamps it with its own later time) would
        make them look older than the window's activation."""
        if self.active() == window.id:
            return
        if self.wm_check() is not None:
            self._client_message(self.root, window.id, "_NET_ACTIVE_WINDOW",
                                 [2, X.CurrentTime, 0, 0, 0],
                                 X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        else:
            w = self._window(window.id)
            w.raise_window()
            w.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()
        self.expect_active(window, why=f"{self.wm_name() or 'the X server'} did not activate it")

    def expect_active(self, window, seconds=QUICK, why=None):
        if not poll(lambda: self.active() == window.id, seconds):
            raise AssertionError(f"{window!r} does not have the keyboard{': ' + why if why else ''}; "
                                 f"0x{self.active():x} has it. On the screen:\n{self.describe_screen()}")

    def stacking(self):
        """Ids of the managed top-levels from bottom to top."""
        if self.wm_check() is not None:
            value = self._property(self.root.id, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW)
            if value is not None:
                return list(value)
        return [window.id for window in self.windows() if not window.popup]

    def expect_above(self, upper, lower):
        order = self.stacking()
        if not (upper.id in order and lower.id in order and
                order.index(upper.id) > order.index(lower.id)):
            raise AssertionError(f"{upper!r} is not above {lower!r}; bottom to top: "
                                 + " ".join(f"0x{wid:x}" for wid in order))

    # --- what other clients do ----------------------------------------------------------

    def _client_message(self, destination, wid, kind, data, mask):
        message = xevent.ClientMessage(window=self._window(wid), client_type=self.atom(kind),
                                       data=(32, data))
        destination.send_event(message, event_mask=mask)

    def minimise(self, window):
        """Minimises the window as a window manager's button or menu does (ICCCM WM_CHANGE_STATE
        to IconicState); waits until it is off the screen."""
        self._client_message(self.root, window.id, "WM_CHANGE_STATE", [3, 0, 0, 0, 0],
                             X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.sync()
        if not poll(lambda: self._viewable(window.id) is None, QUICK):
            raise AssertionError(f"{window!r} is still on the screen after being minimised")

    def viewable(self, window):
        return self._viewable(window.id) is not None

    def close(self, window):
        """Asks the window to close, as its close box does (WM_DELETE_WINDOW)."""
        self._client_message(self._window(window.id), window.id, "WM_PROTOCOLS",
                             [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0], 0)
        self.x.sync()

    def destroy(self, window):
        """Destroys the window, as another client may."""
        self._window(window.id).destroy()
        self.x.sync()

    def kill_client(self, window):
        """Closes the connection of the window's client (XKillClient)."""
        self._window(window.id).kill_client()
        self.x.sync()

    @contextmanager
    def other_program_window(self, title="Other", role="other"):
        """An ordinary window of another X client, kept until the block ends."""
        other = xdisplay.Display(self.screen.name)
        try:
            screen = other.screen()
            w = screen.root.create_window(40, 40, 300, 200, 0, screen.root_depth,
                                          background_pixel=screen.white_pixel)
            w.set_wm_name(title)
            w.change_property(other.intern_atom("_NET_WM_NAME"), other.intern_atom("UTF8_STRING"),
                              8, title.encode())
            w.change_property(other.intern_atom("WM_WINDOW_ROLE"), Xatom.STRING, 8, role.encode())
            w.map()
            other.sync()
            yield self.wait_for(QUICK, why="no window of another program", role=role)
        finally:
            other.close()
        self.gone(QUICK, role=role)

    # --- pixels -------------------------------------------------------------------------

    def capture(self, window=None):
        if window is None:
            w, width, height = self.root, self.screen.width, self.screen.height
        else:
            w = self._window(window.id)
            size = w.get_geometry()
            width, height = size.width, size.height
        reply = w.get_image(0, 0, width, height, X.ZPixmap, 0xffffffff)
        return Image(width, height, reply.data)

    def screenshot_path(self, name):
        os.makedirs(self.shots, exist_ok=True)
        return os.path.join(self.shots, f"{self.case}-{name}.png")

    def screenshot(self, name, window=None):
        """Saves <case>-<name>.png under E2E_SHOTS; the whole screen without a window."""
        path = self.screenshot_path(name)
        self.capture(window).save_png(path)
        return path

    def menu_bar_height(self, window, seconds=QUICK):
        """Rows above the black client area of the main and result windows: the first black
        row in the window's right-hand column, where the bar is empty. A window just mapped may
        not be drawn yet (all black), so this waits for a bar to show; 0 if none ever does."""
        def first_black_row():
            image = self.capture(window)
            for y in range(min(80, image.height)):
                if sum(image.pixel(image.width - 3, y)) == 0:
                    return y
            raise AssertionError(f"no black client area found in {window!r}")

        return poll(first_black_row, seconds) or 0


def _selector_text(selector):
    return " ".join(f"{key}={value}" for key, value in selector.items() if value is not None)
