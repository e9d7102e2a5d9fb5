#!/usr/bin/python3
"""Uses the running program as a screen reader does, through the AT-SPI bus.

screen_reader.py TREES URLS

Reads each window's tree (roles, names, descriptions, actions), listens to what the program
announces while a reading finishes, presses the kanji picture and Back through their actions,
presses the closing screen's links, fills the referral through the editable-text interface and
presses its button. TREES receives every window's tree and what was announced; URLS is the
stand-in browser's log, where the pages and the referral must arrive (SITE_ROOT names the
site). It needs DISPLAY and the program's session bus, and `xdotool` for the keys a user types.
With KOJIBAN_WM set, the window manager is trusted to activate the result window; without one,
the window is focused by hand, as lib.sh's `activate` does.

Exits 0 when everything a screen reader needs was there; otherwise prints why and exits 1.
"""

import os
import subprocess
import sys
import time
from urllib.parse import parse_qsl, urlsplit

import pyatspi
from gi.repository import GLib

TITLE = "Kojiban v1.20"
TREES, URLS = sys.argv[1:3]
SITE_ROOT = os.environ.get("SITE_ROOT") or "https://www.orbelune.example"
NAME, EMAIL, FRIEND_EMAIL, FRIEND_NAME = " Zoë & Ann ", "zoe@example.org", "bob@example.org", "Bob #1"
WITH_WM = bool(os.environ.get("KOJIBAN_WM"))
out = open(TREES, "w", encoding="utf-8")
heard = []  # what a screen reader would say, one event a line


def fail(why):
    out.flush()
    print(f"screen reader: {why}", file=sys.stderr)
    sys.exit(1)


def pump(seconds, until=lambda: False):
    """Runs the event loop, so that events arrive, until `until` or the time is up."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        value = until()
        if value:
            return value
        time.sleep(0.02)
    return until()


def state(acc, which):
    try:
        return acc.getState().contains(which)
    except Exception:
        return False


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(acc, name="Press"):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            action.doAction(i)
            return
    fail(f"{describe(acc)} has no {name} action")


def describe(acc):
    text = f"{acc.getRoleName()} {acc.name!r}"
    if acc.description:
        text += f" ({acc.description!r})"
    return text


def showing_children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None and state(child, pyatspi.STATE_SHOWING):
            yield child


def dump(acc, depth=0):
    """Writes the tree a screen reader walks: the showing objects only."""
    line = "  " * depth + describe(acc)
    acts = actions(acc)
    if acts:
        line += " actions " + ",".join(acts)
    if state(acc, pyatspi.STATE_FOCUSABLE):
        line += " [focusable]"
    out.write(line + "\n")
    for child in showing_children(acc):
        dump(child, depth + 1)


def find_all(acc, role=None, name=None):
    found = []

    def walk(node):
        if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
            found.append(node)
        for child in showing_children(node):
            walk(child)

    walk(acc)
    return found


def find(acc, role, name):
    matches = find_all(acc, role, name)
    if len(matches) != 1:
        fail(f"expected one {role} {name!r}, found {len(matches)}")
    return matches[0]


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "kojiban":
            return app
    return None


def window(role, has):
    """The showing top-level window with this role that holds an object `has` names."""
    app = application()
    if app is None:
        return None
    try:
        for top in showing_children(app):
            if top.getRoleName() == role and top.name == TITLE and find_all(top, *has):
                return top
    except GLib.GError:
        pass  # a window that went while it was read (the result window after Back): look again
    return None


def await_window(what, role, has, seconds=10):
    found = pump(seconds, lambda: window(role, has))
    if not found:
        fail(f"no {what} ({role} {TITLE!r}) within {seconds} s")
    out.write(f"\n== {what}\n")
    dump(found)
    return found


def expect(acc, role, name, acts=("Press",), focusable=True):
    node = find(acc, role, name)
    got = actions(node)
    for act in acts:
        if act not in got:
            fail(f"{describe(node)} lacks the {act} action (has {got})")
    if focusable and not state(node, pyatspi.STATE_FOCUSABLE):
        fail(f"{describe(node)} cannot take the keyboard focus")
    return node


def x_window(role):
    """The X window of the program's window with this role: a top-level of the screen, or
    under a window manager one of its clients."""
    if not WITH_WM:
        result = subprocess.run([os.environ["XWIN"], "wait", "10000", f"role={role}"],
                                capture_output=True, text=True, timeout=15)
        if result.returncode != 0:
            fail(f"no X window with the role {role}")
        return result.stdout.split()[0]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        clients = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True,
                                 text=True, timeout=10).stdout
        for wid in clients.split("#")[-1].replace(",", " ").split():
            prop = subprocess.run(["xprop", "-id", wid, "WM_WINDOW_ROLE"], capture_output=True,
                                  text=True, timeout=10).stdout
            if f'"{role}"' in prop:
                return wid
        time.sleep(0.05)
    fail(f"no client window with the role {role}")


def user_keys(role, *keys):
    """Keys typed into a window, as a user would; without a window manager the window is
    focused first."""
    wid = x_window(role)
    if WITH_WM:
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=True, timeout=10)
    else:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True, timeout=10)
    # Keys that arrive before the program has taken the focus in are lost.
    if not pump(10, lambda: application() and any(
            state(top, pyatspi.STATE_ACTIVE) for top in showing_children(application()))):
        fail(f"{role} did not become active within 10 s")
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True, timeout=10)
        pump(0.3)


recording = False


def on_event(event):
    if not recording:
        return
    source = event.source
    try:
        what = describe(source)
    except Exception as error:
        what = f"? {type(error).__name__} {error}"
    detail = event.any_data if isinstance(event.any_data, str) else ""
    if event.type.startswith("object:state-changed:") and not event.detail1:
        return  # a state that went away is not spoken
    heard.append(f"{event.type}: {what}" + (f" -> {detail!r}" if detail else ""))


EVENTS = ["focus:", "object:state-changed:focused", "object:state-changed:active",
          "window:activate", "window:create", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:announcement",
          "object:state-changed:showing"]


pyatspi.Registry.registerEventListener(on_event, *EVENTS)


def listen():
    global recording
    heard.clear()
    recording = True


def stop_listening(what):
    global recording
    recording = False
    out.write(f"\n== announced: {what}\n")
    for line in heard:
        out.write(f"  {line}\n")
    return list(heard)


# The main window.
main = await_window("main window", "frame", ("push button", "Draw a Kanji stone"))
kanji = expect(main, "push button", "Draw a Kanji stone")
if not kanji.description:
    fail("the kanji picture has no description")
for link in find_all(main, "link"):
    expect(main, "link", link.name)
if not find_all(main, "link"):
    fail("no links on the main window")

# A reading, through the picture's Press action; then what is said as the result window opens.
listen()
press(kanji)
result = await_window("result window", "frame", ("push button", "Back"), seconds=15)
if not WITH_WM:
    subprocess.run(["xdotool", "windowfocus", "--sync", x_window("frmDisplay")], check=True,
                   timeout=10)
back = find(result, "push button", "Back")
if not pump(5, lambda: state(back, pyatspi.STATE_FOCUSED) and any(
        line.startswith(("focus:", "object:state-changed:focused")) and "'Back'" in line
        for line in heard)):
    fail(f"the focus was not announced on Back; heard {heard}")
pump(0.5)
spoken = stop_listening("a reading finishes")
labels = [node.name for node in find_all(result, "label")]
try:
    english = labels[labels.index("English Name") + 1]
    japanese = labels[labels.index("Japanese Name") + 1]
    reading = labels[labels.index("More About Kanji") + 1]
except (ValueError, IndexError):
    fail(f"the result window's labels are not in reading order: {labels}")
# A screen reader speaks the window that became active, then the focused control with its
# description: between them, the title, both names and the reading must be said.
if not any(line.startswith("window:activate:") and line.endswith(f"-> {TITLE!r}")
           for line in spoken):
    fail(f"the result window's activation was not announced: {spoken}")
focus_lines = [line for line in spoken
               if "'Back'" in line and line.startswith(("focus:", "object:state-changed:focused"))]
if not any(all(part in line for part in (english, japanese, reading.strip()))
           for line in focus_lines):
    fail(f"the focus on Back does not carry {english!r}, {japanese!r}, {reading!r}: "
         f"{focus_lines}")
expect(result, "push button", "Exit")
expect(result, "image", f"{english} ({japanese})", acts=())
for link in find_all(result, "link"):
    expect(result, "link", link.name)

# Back, through its action: the main window returns.
press(back)
main = await_window("main window after Back", "frame", ("push button", "Draw a Kanji stone"))

# The About box, opened from the Help menu by keys.
user_keys("frmMain", "alt+h")
# The next key belongs to the menu, so it waits until the menu is there to take it.
if not pump(3, lambda: application() and find_all(application(), "menu item", "About Software")):
    # Seen under openbox only, now and then: the first Alt+H after Back opens nothing, a
    # second one does. Noted in the log so that it stays visible.
    print("screen reader: Alt+H opened no menu within 3 s; pressed again", file=sys.stderr)
    subprocess.run(["xdotool", "key", "alt+h"], check=True, timeout=10)
if not pump(10, lambda: application() and find_all(application(), "menu item", "About Software")):
    fail("Alt+H opened no Help menu with \"About Software\" within 10 s")
subprocess.run(["xdotool", "key", "a"], check=True, timeout=10)
about = await_window("About box", "dialog", ("push button", "OK"))
links = find_all(about, "link")
if len(links) != 2:
    fail(f"the About box has {len(links)} links, not 2")
for link in links:
    expect(about, "link", link.name)
for image in find_all(about, "image"):
    if state(image, pyatspi.STATE_FOCUSABLE):
        fail(f"the decorative {describe(image)} is in the Tab order")
press(find(about, "push button", "OK"))
if not pump(5, lambda: window("dialog", ("push button", "OK")) is None):
    fail("the About box stayed after OK")

# Leaving: the closing screen is a window with a title.
listen()
user_keys("frmMain", "alt+f", "x")
nag = await_window("closing screen", "dialog", ("push button", "Exit"))
pump(0.5)
stop_listening("the closing screen appears")
visit = expect(nag, "push button", "Click Here To Visit www.orbelune.example Now")
if "check box" in [node.getRoleName() for node in find_all(nag)]:
    fail("a check box is still announced on the closing screen")
softwares = expect(nag, "link", "Click Here To Visit Velmora Softwares")
fields = {}
for name in ("Your Name", "Your Email Address", "Friend's Name", "Friend's Email Address",
             "Your Message"):
    fields[name] = find(nag, "text", name)
    try:
        fields[name].queryEditableText()
    except NotImplementedError:
        fail(f"the field {name!r} is not editable through AT-SPI")
submit = expect(nag, "push button", "Refer A Friend Now")

def urls():
    with open(URLS, encoding="utf-8") as log:
        return log.read().splitlines()


def page(key):
    return f"{SITE_ROOT}/kojiban/ssd.php?page={key}"


before = len(urls())
press(visit)
if not pump(5, lambda: urls()[before:] == [page("home-page")]):
    fail(f"pressing {describe(visit)} handed over {urls()[before:]}")
press(softwares)
if not pump(5, lambda: urls()[before + 1:] == [page("velmorasoftwares")]):
    fail(f"pressing {describe(softwares)} handed over {urls()[before + 1:]}")
for name, value in (("Your Name", NAME), ("Your Email Address", EMAIL),
                    ("Friend's Email Address", FRIEND_EMAIL), ("Friend's Name", FRIEND_NAME)):
    fields[name].queryEditableText().setTextContents(value)
pump(0.3)
for name, value in (("Your Name", NAME), ("Friend's Name", FRIEND_NAME)):
    text = fields[name].queryText()
    if text.getText(0, -1) != value:
        fail(f"the field {name!r} holds {text.getText(0, -1)!r} after setting {value!r}")
press(submit)
if not pump(5, lambda: len(urls()) > before + 2):
    fail("the referral reached no browser")
pump(0.3)
sent = urls()[before + 2:]
if len(sent) != 1:
    fail(f"expected one referral, got {sent}")
parts = urlsplit(sent[0])
want = [("page", "tuva-refer-a-friend"), ("taf1", NAME.strip()), ("taf2", EMAIL),
        ("taf3", "Your Message\r\n"), ("taf4", FRIEND_NAME), ("taf5", FRIEND_EMAIL),
        ("taf6", SITE_ROOT + "/kojiban/")]
got = parse_qsl(parts.query, keep_blank_values=True, encoding="utf-8")
if f"{parts.scheme}://{parts.netloc}{parts.path}" != SITE_ROOT + "/kojiban/ssd.php" or got != want:
    fail(f"the referral {sent[0]!r} decodes to {got}, not {want}")
out.write(f"\n== referral handed to the browser\n  {sent[0]}\n")

# Exit ends the program at once, before it can answer the press.
try:
    press(find(nag, "push button", "Exit"))
except Exception:
    pass
out.write("\n== done\n")
out.close()
