"""The user's hands, through the XTest extension: keys pressed as a person presses them, text
typed one character after another, clicks at points of a window."""

import time

from Xlib import X, XK
from Xlib.ext import xtest

from .waiting import QUICK, Timeout

# Every character outside ASCII that a case types. Each gets a key of its own before the program
# starts: a key remapped while the program runs may be read with the old map, so that a
# character goes missing or comes out as the one before.
TYPED_CHARACTERS = "ëŁ½日本"

MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}

# A person holds a modifier a moment before and after the key.
MODIFIER_HOLD = 0.15
KEY_GAP = 0.015


def keysym_of(character):
    point = ord(character)
    return point if point < 0x100 else 0x1000000 + point


class Hands:
    def __init__(self, screen, desktop):
        self.x = screen.x
        self.desktop = desktop
        self._keymap = None

    def _keys(self):
        """keysym -> (keycode, level), the lowest level first, read from the server (the
        library's own copy learns of a change only through events nobody reads here)."""
        if self._keymap is None:
            first = self.x.display.info.min_keycode
            count = self.x.display.info.max_keycode - first + 1
            self._keymap = {}
            for offset, symbols in enumerate(self.x.get_keyboard_mapping(first, count)):
                for level, keysym in enumerate(symbols):
                    if keysym and (keysym not in self._keymap or level < self._keymap[keysym][1]):
                        self._keymap[keysym] = (first + offset, level)
        return self._keymap

    def give_keys(self, text=TYPED_CHARACTERS):
        """Gives each character of text without a key one of the unused keycodes."""
        first = self.x.display.info.min_keycode
        count = self.x.display.info.max_keycode - first + 1
        mapping = self.x.get_keyboard_mapping(first, count)
        free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        # Keep the highest free key for others that remap one on the fly.
        free = free[:-1]
        per_code = len(mapping[0])
        for character in dict.fromkeys(text):
            keysym = keysym_of(character)
            if ord(character) < 0x80 or keysym in self._keys():
                continue
            if not free:
                raise RuntimeError("no free key left for " + repr(character))
            self.x.change_keyboard_mapping(free.pop(0), [(keysym,) * per_code])
        self.x.sync()
        self._keymap = None

    # --- keys ---------------------------------------------------------------------------

    def _code(self, keysym, what):
        """(keycode, needs shift) for keysym."""
        code, level = self._keys().get(keysym, (0, None))
        if level in (0, 1):
            return code, level == 1
        raise AssertionError(f"no key gives {what!r}; add it to hands.TYPED_CHARACTERS")

    def _fake(self, kind, code):
        xtest.fake_input(self.x, kind, code)
        self.x.sync()

    def _stroke(self, keysym, what, modifiers=()):
        code, shifted = self._code(keysym, what)
        held = [self._code(XK.string_to_keysym(MODIFIERS[name]), name)[0] for name in modifiers]
        if shifted and "shift" not in modifiers:
            held.append(self._code(XK.string_to_keysym("Shift_L"), "shift")[0])
        for modifier in held:
            self._fake(X.KeyPress, modifier)
        if modifiers:
            time.sleep(MODIFIER_HOLD / 2)
        self._fake(X.KeyPress, code)
        self._fake(X.KeyRelease, code)
        if modifiers:
            time.sleep(MODIFIER_HOLD / 2)
        for modifier in reversed(held):
            self._fake(X.KeyRelease, modifier)
        time.sleep(KEY_GAP)

    def press(self, *chords):
        """Presses each chord ("Return", "alt+f", "ctrl+a", "shift+Tab", "space") on whichever
        window has the keyboard."""
        for chord in chords:
            *modifiers, key = chord.split("+")
            keysym = XK.string_to_keysym(key) if len(key) > 1 else keysym_of(key)
            if not keysym:
                raise ValueError(f"unknown key {key!r}")
            self._stroke(keysym, chord, tuple(modifiers))

    def keys(self, window, *chords):
        """Gives the window the keyboard, then presses the chords."""
        self.desktop.activate(window)
        self.press(*chords)

    def type(self, text, window=None):
        """Types text as a keyboard would, one character after another."""
        if window is not None:
            self.desktop.activate(window)
        for character in text:
            self._stroke(keysym_of(character), character)

    def menu(self, window, menu_key, item_key):
        """Opens a menu of the window's menu bar by its access key and picks an item; with no
        window, of the window that has the keyboard."""
        if window is not None:
            self.desktop.activate(window)
        self.press("alt+" + menu_key)
        self.desktop.wait_for(QUICK, why=f"menu alt+{menu_key} did not open", popup=True)
        self.press(item_key)
        self.desktop.gone(QUICK, popup=True)

    # --- the pointer --------------------------------------------------------------------

    def click(self, window, point, menu_bar=0):
        """A left click at a point of the window's client area (below a menu bar of menu_bar
        rows)."""
        origin = self.desktop.geometry(window)
        if origin is None:
            raise AssertionError(f"cannot click {window!r}: it has gone")
        x, y = origin[0] + point[0], origin[1] + point[1] + menu_bar
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()
        time.sleep(KEY_GAP)
        self._fake(X.ButtonPress, 1)
        self._fake(X.ButtonRelease, 1)
        self._until_click_delivered()
        time.sleep(KEY_GAP)

    def _until_click_delivered(self):
        """A window manager that focuses on click holds the pointer (a synchronous grab) until
        it has done so, while keys go on at once: a key pressed next would reach the window
        before the click. Waits until no one holds the pointer, for at most a second (an open
        menu holds it for good)."""
        root = self.x.screen().root
        deadline = Timeout(1)
        while not deadline.over():
            status = root.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE,
                                       X.CurrentTime)
            if status == X.GrabSuccess:
                self.x.ungrab_pointer(X.CurrentTime)
                self.x.sync()
                return
            time.sleep(0.005)
