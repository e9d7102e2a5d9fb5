"""The program under faults of its surroundings and awkward timing: copies killed, copies
started at the same instant, settings it cannot keep, no browser, a user who leaves or opens
the About box during the pause, windows that other clients destroy, a display that goes away,
and odd things in the way of its settings and its lock."""

import contextlib
import datetime
import hashlib
import os
import shutil
import signal
import socket
import stat
import sys
import time
from dataclasses import dataclass, field

import pytest

from harness.checks import expect_nag, expect_waiting
from harness.names import BOX_TITLE, ROLE
from harness.steps import reading
from harness.waiting import (HARD, QUICK, SANITIZED, STARTUP, WINDOW, Timeout, holds, idle, poll,
                             scaled)

pytestmark = pytest.mark.ctest("e2e_fault_{function}")

# Room for a window that should not come, after the one that should.
NO_MORE_WINDOWS = 0.5

# A copy that waits at a shared pipe (the barrier) until the case writes to it, one byte a copy.
BARRIER = ("import os, signal, sys\n"
           "os.read(os.open(os.environ['KOJIBAN_BARRIER'], os.O_RDONLY), 1)\n"
           "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
           "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\n"
           "os.execv(sys.argv[1], sys.argv[1:])\n")

# Root writes through any mode, so a file size limit of nothing makes every write fail as well;
# only the soft one, which the stand-in browser lifts again to take its notes.
NO_WRITES = ("import os, resource, signal, sys\n"
             "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
             "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
             "resource.setrlimit(resource.RLIMIT_FSIZE,"
             " (0, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))\n"
             "os.execv(sys.argv[1], sys.argv[1:])\n")


def wrapped(code):
    return (sys.executable, "-c", code)


# --- what every story here comes back to ------------------------------------------------------


def plain_start(desktop, seconds=None):
    """Start-up went on normally: the main window, and no message box on the way. seconds, when
    given, is a hard bound (waiting.HARD) that no slow machine stretches."""
    deadline = Timeout(STARTUP) if seconds is None else Timeout(seconds, hard=True)
    while not (mains := desktop.find(role=ROLE.main)):
        assert not desktop.shown(title=BOX_TITLE), \
            f"a message box showed at start-up:\n{desktop.describe_screen()}"
        assert not deadline.over(), f"no main window within {deadline.seconds:g} s"
        time.sleep(0.02)
    assert desktop.count(title=BOX_TITLE) == 0, "a message box showed at start-up"
    return mains[0]


def on_screen(desktop):
    """What the screen shows: each window with its owner, role, title and place."""
    return [(window, window.pid, window.role, window.title, window.geometry())
            for window in desktop.windows()]


def no_window_left(desktop):
    windows = desktop.windows()
    assert not windows, f"windows left on the screen:\n{desktop.describe_screen()}"


def leave_and_exit(s, copy, main):
    """The user closes the window and leaves the closing screen with Alt+X."""
    s.desktop.close(main)
    nag = expect_nag(s.desktop, s.layout)
    s.hands.keys(nag, "alt+x")
    copy.wait_exit()
    no_window_left(s.desktop)


def at_barrier(copy):
    """Whether the copy waits at the barrier: the kernel shows it waiting in the pipe's open
    for a writer. None where the kernel does not say what a process waits in."""
    try:
        with open(f"/proc/{copy.pid}/wchan") as wchan:
            waiting_in = wchan.read().strip()
    except OSError:
        return None
    return None if waiting_in in ("", "0") else waiting_in == "wait_for_partner"


def release(barrier, copies):
    """Lets the copies waiting at the barrier go at once, one byte each, once all are there
    (on a loaded machine, starting the wrappers alone may take a while)."""
    if poll(lambda: all(at_barrier(copy) is not False for copy in copies), STARTUP) is None:
        raise AssertionError("not every copy reached the barrier: " +
                             ", ".join(f"{copy.name} {copy.state()}" for copy in copies))
    if any(at_barrier(copy) is None for copy in copies):
        idle(1)  # the kernel does not say; give the wrappers time
    with open(barrier, "wb") as pipe:
        pipe.write(b"\n" * len(copies))


def fingerprint(path):
    """What lies at a path: the bytes of a file and its inode (a rewrite with the same bytes is
    a rewrite all the same), the kind and identity of anything else."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return ("nothing",)
    if stat.S_ISLNK(info.st_mode):
        return ("link to", os.readlink(path))
    if stat.S_ISREG(info.st_mode):
        return ("file", info.st_ino, _sha256(path))
    if stat.S_ISDIR(info.st_mode):
        inside = []
        for folder, folders, files in os.walk(path):
            for name in folders + files:
                entry = os.lstat(os.path.join(folder, name))
                inside.append((os.path.relpath(os.path.join(folder, name), path),
                               stat.S_IFMT(entry.st_mode), entry.st_size))
        return ("folder", info.st_ino, info.st_size, sorted(inside))
    return ("kind", stat.S_IFMT(info.st_mode), info.st_ino, info.st_size)


def _sha256(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for pid {pid}")


# --- the stories -------------------------------------------------------------------------------


def test_killed(desktop_session):
    """A copy killed, idle or in the pause, leaves nothing that refuses the next start."""
    s = desktop_session
    idle = s.program.start("idle")
    s.desktop.wait_for(STARTUP, role=ROLE.main)
    idle.kill(signal.SIGKILL)
    s.desktop.gone(QUICK, role=ROLE.main)

    after_idle = s.program.start("after-idle")
    main = plain_start(s.desktop)
    bar = s.desktop.menu_bar_height(main)
    s.hands.click(main, s.layout.KANJI_PICTURE, bar)
    expect_waiting(s.desktop, s.layout, main, bar, "pause-before-kill")
    after_idle.kill(signal.SIGKILL)
    s.desktop.gone(QUICK, role=ROLE.main)

    after_pause = s.program.start("after-pause")
    leave_and_exit(s, after_pause, plain_start(s.desktop))


def test_same_instant(desktop_session):
    """Two copies started at the same instant, three times: one shows the main window, the
    other says that one is running and ends with status 0."""
    s = desktop_session
    barrier = os.path.join(s.program.work, "barrier")
    os.mkfifo(barrier)
    for round_ in (1, 2, 3):
        a = s.program.start(f"a{round_}", wrap=wrapped(BARRIER), KOJIBAN_BARRIER=barrier)
        b = s.program.start(f"b{round_}", wrap=wrapped(BARRIER), KOJIBAN_BARRIER=barrier)
        release(barrier, [a, b])
        s.desktop.wait_for(STARTUP, why=f"round {round_}: no main window", role=ROLE.main)
        s.desktop.message_box(STARTUP)
        holds(lambda: s.desktop.count(role=ROLE.main) == 1 and
              s.desktop.count(title=BOX_TITLE) == 1, NO_MORE_WINDOWS,
              f"round {round_}: more than one main window and one box:\n"
              f"{s.desktop.describe_screen()}")
        mains = s.desktop.find(role=ROLE.main)
        boxes = s.desktop.find(title=BOX_TITLE)
        assert len(mains) == 1, f"round {round_}: main windows: {mains}"
        assert len(boxes) == 1, f"round {round_}: message boxes: {boxes}"
        s.desktop.screenshot(f"round-{round_}")
        by_pid = {a.pid: a, b.pid: b}
        assert mains[0].pid != boxes[0].pid, f"round {round_}: one copy shows both"
        assert mains[0].pid in by_pid and boxes[0].pid in by_pid, \
            f"round {round_}: windows of unknown copies ({mains[0].pid}, {boxes[0].pid})"
        winner, loser = by_pid[mains[0].pid], by_pid[boxes[0].pid]
        s.hands.keys(boxes[0], "Return")
        loser.wait_exit()
        assert winner.alive(), f"round {round_}: the running copy ended"
        leave_and_exit(s, winner, mains[0])
        with contextlib.suppress(FileNotFoundError):
            os.remove(s.program.conf_path)  # the next round is a first run again


def test_twenty_at_once(desktop_session):
    """Twenty copies let go at the same instant: exactly one main window, and every other
    copy says "Application is already running" and ends with status 0."""
    s = desktop_session
    barrier = os.path.join(s.program.work, "barrier")
    os.mkfifo(barrier)
    copies = [s.program.start(f"copy{n}", wrap=wrapped(BARRIER), KOJIBAN_BARRIER=barrier)
              for n in range(1, 21)]
    release(barrier, copies)
    if not poll(lambda: s.desktop.count(title=BOX_TITLE) == 19, 60):
        raise AssertionError(f"not 19 message boxes within {scaled(60):g} s:\n"
                             f"{s.desktop.describe_screen()}")
    s.desktop.wait_for(STARTUP, role=ROLE.main)
    holds(lambda: s.desktop.count(role=ROLE.main) == 1 and
          s.desktop.count(title=BOX_TITLE) == 19, NO_MORE_WINDOWS,
          f"more than one main window and 19 boxes:\n{s.desktop.describe_screen()}")
    mains = s.desktop.find(role=ROLE.main)
    boxes = s.desktop.find(title=BOX_TITLE)
    s.desktop.screenshot("all")
    assert len(mains) == 1, f"main windows: {mains}"
    assert len(boxes) == 19, f"message boxes: {boxes}"
    winner = mains[0].pid
    for box in boxes:
        assert box.pid != winner, "the running copy shows a message box"
        s.hands.keys(box, "Return")
    for copy in copies:
        if copy.pid != winner:
            copy.wait_exit(timeout=20)
    (running,) = [copy for copy in copies if copy.pid == winner]
    leave_and_exit(s, running, mains[0])


def test_settings_unwritable(desktop_session):
    """The reminder is due but its date cannot be kept: the question comes, and Yes opens no
    page, since the next start would ask again."""
    s = desktop_session
    s.program.write_duration(s.program.days_from_today(-15))
    conf = s.program.conf_path
    os.chmod(conf, 0o444)
    os.chmod(os.path.dirname(conf), 0o555)
    os.chmod(s.program.config, 0o555)
    before = _sha256(conf)
    s.program.mark_urls()
    kojiban = s.program.start("kojiban", wrap=wrapped(NO_WRITES))
    box = s.desktop.message_box(STARTUP)
    s.desktop.screenshot("question", box)
    s.hands.keys(box, "alt+y")
    main = s.desktop.wait_for(WINDOW, role=ROLE.main)
    s.program.expect_urls("Yes with a date that cannot be kept")
    assert kojiban.alive(), "the program ended"
    assert _sha256(conf) == before, "the settings file changed"
    leave_and_exit(s, kojiban, main)


def test_no_browser(desktop_session):
    """Every link with no browser to hand the page to: nothing shows, the program carries on."""
    s = desktop_session
    empty = os.path.join(s.program.work, "empty")
    os.mkdir(empty)
    kojiban = s.program.start("kojiban", PATH=f"{empty}:/usr/bin:/bin")
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    bar = s.desktop.menu_bar_height(main)
    before = on_screen(s.desktop)
    for item in "ovu":
        s.hands.menu(main, "h", item)
    s.hands.click(main, s.layout.MAIN_FORUM, bar)
    s.hands.click(main, s.layout.MAIN_BANNER, bar)
    holds(lambda: on_screen(s.desktop) == before, NO_MORE_WINDOWS,
          f"the links changed the screen:\n{s.desktop.describe_screen()}")
    s.desktop.screenshot("after-links")
    assert kojiban.alive(), "the program ended after the links"

    s.hands.menu(main, "h", "a")
    about = s.desktop.wait_for(QUICK, role=ROLE.about)
    s.hands.click(about, s.layout.ABOUT_HOME)
    s.hands.click(about, s.layout.ABOUT_DETAILS)
    holds(lambda: s.desktop.shown(role=ROLE.about), NO_MORE_WINDOWS, "the About box went away")
    s.hands.keys(about, "Escape")
    s.desktop.gone(QUICK, role=ROLE.about)

    result = reading(s, main, bar)
    s.hands.keys(result, "Escape")
    nag = expect_nag(s.desktop, s.layout)
    before = on_screen(s.desktop)
    s.hands.click(nag, s.layout.CLOSING_VISIT)
    s.hands.click(nag, s.layout.CLOSING_SOFTWARES)
    holds(lambda: on_screen(s.desktop) == before, NO_MORE_WINDOWS,
          f"the closing screen's links changed the screen:\n{s.desktop.describe_screen()}")
    assert kojiban.alive(), "the program ended after the closing screen's links"
    assert s.program.urls() == [], f"a URL reached a browser: {s.program.urls()}"
    s.hands.keys(nag, "alt+x")
    kojiban.wait_exit()
    no_window_left(s.desktop)


@pytest.mark.parametrize("way", ["file-exit", "close-box"])
def test_leave_during_pause(desktop_session, way):
    """Leaving the main window during the pause abandons the reading: no result over the
    closing screen, by the File menu or by the close box."""
    s = desktop_session
    kojiban = s.program.start(way)
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    bar = s.desktop.menu_bar_height(main)
    clicked = time.monotonic()
    s.hands.click(main, s.layout.KANJI_PICTURE, bar)
    expect_waiting(s.desktop, s.layout, main, bar, f"pause-{way}")
    if way == "file-exit":
        s.hands.menu(main, "f", "x")
    else:
        s.desktop.close(main)
    nag = expect_nag(s.desktop, s.layout)
    # Until well past the end of the pause.
    holds(lambda: not s.desktop.shown(role=ROLE.result),
          clicked + HARD.PAUSE + scaled(1.5) - time.monotonic(),
          f"{way}: a result window came after leaving", hard=True)
    assert s.desktop.shown(role=ROLE.closing), f"{way}: the closing screen went away"
    assert not s.desktop.shown(role=ROLE.main), f"{way}: the main window came back"
    s.hands.keys(nag, "alt+x")
    kojiban.wait_exit()
    no_window_left(s.desktop)


@pytest.mark.cost(10)
@pytest.mark.serial(reason="times the pause against the About box")
def test_about_during_pause(desktop_session):
    """The About box holds the pause while it is open; closed after the three seconds, the
    result follows at once."""
    s = desktop_session
    kojiban = s.program.start("kojiban")
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    bar = s.desktop.menu_bar_height(main)
    clicked = time.monotonic()
    s.hands.click(main, s.layout.KANJI_PICTURE, bar)
    s.hands.menu(main, "h", "a")
    about = s.desktop.wait_for(QUICK, role=ROLE.about)
    # Until well past the end of the pause.
    holds(lambda: not s.desktop.shown(role=ROLE.result),
          clicked + HARD.PAUSE + scaled(1) - time.monotonic(),
          "the result window came while the About box was open", hard=True)
    assert s.desktop.shown(role=ROLE.about), "the About box went away by itself"
    s.desktop.screenshot("about-holds-the-pause")
    closed = time.monotonic()
    s.hands.keys(about, "Escape")
    result = s.desktop.wait_for(QUICK, why="no result window after the About box",
                                role=ROLE.result)
    after = time.monotonic() - closed
    assert after <= HARD.RESULT_AFTER_ABOUT, \
        f"the result window came {after:.3f} s after the About box closed"
    s.desktop.gone(QUICK, role=ROLE.about)
    assert not s.desktop.shown(role=ROLE.main), "the main window is still visible beside the result"
    s.hands.keys(result, "alt+e")
    s.hands.keys(expect_nag(s.desktop, s.layout), "alt+x")
    kojiban.wait_exit()
    no_window_left(s.desktop)


# Each way to leave the main or the result window, and each way to leave the closing screen.
def _from_result(leave):
    def from_result(s, main):
        result = reading(s, main)
        leave(s, result)
    return from_result


LEAVE = {
    "main-close": lambda s, main: s.desktop.close(main),
    "main-file-exit": lambda s, main: s.hands.menu(main, "f", "x"),
    "result-button": _from_result(lambda s, result: s.hands.click(
        result, s.layout.RESULT_EXIT, s.desktop.menu_bar_height(result))),
    "result-esc": _from_result(lambda s, result: s.hands.keys(result, "Escape")),
    "result-close": _from_result(lambda s, result: s.desktop.close(result)),
    "result-file-exit": _from_result(lambda s, result: s.hands.menu(result, "f", "x")),
    "result-alt-e": _from_result(lambda s, result: s.hands.keys(result, "alt+e")),
}

QUIT = {
    "nag-button": lambda s, nag: s.hands.click(nag, s.layout.CLOSING_EXIT),
    "nag-close": lambda s, nag: s.desktop.close(nag),
    "nag-alt-x": lambda s, nag: s.hands.keys(nag, "alt+x"),
    "nag-enter": lambda s, nag: s.hands.keys(nag, "Return"),  # the focus starts on Exit
    "nag-space": lambda s, nag: s.hands.keys(nag, "space"),
}

EXIT_PATHS = [
    ("main-close", "nag-button"), ("main-file-exit", "nag-close"),
    ("result-button", "nag-alt-x"), ("result-esc", "nag-enter"), ("result-close", "nag-space"),
    ("result-file-exit", "nag-close"), ("result-alt-e", "nag-button"),
]


@pytest.mark.cost(20)
@pytest.mark.parametrize("leave, quit_", EXIT_PATHS, ids=[f"{a}:{b}" for a, b in EXIT_PATHS])
def test_exit_paths(desktop_session, leave, quit_):
    """Every way out ends the process with status 0 and leaves no window behind."""
    s = desktop_session
    leave_by, quit_by = LEAVE[leave], QUIT[quit_]
    kojiban = s.program.start(f"{leave}-{quit_}")
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    leave_by(s, main)
    nag = expect_nag(s.desktop, s.layout)
    s.desktop.screenshot(leave)
    assert not s.desktop.shown(role=ROLE.main), \
        "the main window is visible beside the closing screen"
    assert not s.desktop.shown(role=ROLE.result), "the result window is still visible"
    quit_by(s, nag)
    kojiban.wait_exit()
    no_window_left(s.desktop)


def test_window_destroyed(desktop_session):
    """A window that another X client destroys is taken the way its close box would be: the
    main and the result window give way to the closing screen, the closing screen ends the
    program. A hidden window destroyed meanwhile comes back when it is next shown."""
    s = desktop_session
    kojiban = s.program.start("kojiban")
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    s.desktop.destroy(main)
    nag = expect_nag(s.desktop, s.layout)
    assert not s.desktop.shown(role=ROLE.main), "the main window came back"
    s.desktop.destroy(nag)
    kojiban.wait_exit(timeout=5)
    no_window_left(s.desktop)

    again = s.program.start("reading")
    main = plain_start(s.desktop)
    bar = s.desktop.menu_bar_height(main)
    result = reading(s, main, bar)
    s.desktop.destroy(main)  # hidden behind the result
    s.hands.click(result, s.layout.RESULT_BACK, s.desktop.menu_bar_height(result))
    main = s.desktop.wait_for(QUICK, role=ROLE.main)
    result = reading(s, main, bar)
    s.desktop.destroy(result)
    s.hands.keys(expect_nag(s.desktop, s.layout), "alt+x")
    again.wait_exit()
    no_window_left(s.desktop)

    leave_and_exit(s, s.program.start("next"), plain_start(s.desktop))


def test_display_lost(desktop_session):
    """The connection to the display is lost (the X server drops the client): the program ends
    at once with status 1, and its lock goes with it, so the next start is not refused."""
    s = desktop_session
    kojiban = s.program.start("kojiban")
    main = s.desktop.wait_for(STARTUP, role=ROLE.main)
    lost = time.monotonic()
    s.desktop.kill_client(main)
    # Qt alone would also end with 1, but through the static destructors of a program in the
    # middle of its work: in the sanitizer tree that is a leak report, which wait_exit finds.
    kojiban.wait_exit(status=1, timeout=HARD.END_AFTER_DISPLAY_LOST)
    ended = time.monotonic() - lost
    assert ended <= HARD.END_AFTER_DISPLAY_LOST, \
        f"still running {ended:.1f} s after losing the display"
    leave_and_exit(s, s.program.start("next"), plain_start(s.desktop))


# --- the fault table -----------------------------------------------------------------------------


@dataclass
class Surroundings:
    """One odd thing in the program's way, and what it changes beside the files: the program's
    environment and folder, the file that must stay as it was, whether the user must be told,
    and what to remove to take the fault away again."""

    program: object
    settings: str
    env: dict = field(default_factory=dict)
    cwd: str = None
    remove: list = field(default_factory=list)

    @property
    def locks(self):
        """The lock paths of both system places: the user's runtime folder and the shared one,
        which is made here as the program would make it."""
        os.makedirs(self.program.shared, mode=0o700, exist_ok=True)
        return [os.path.join(folder, "kojiban.lock")
                for folder in (self.program.run, self.program.shared)]

    def due(self):
        return self.program.days_from_today(-30)

    def due_line(self):
        return f"\n[Settings]\nDuration={self.due()}\n".encode()

    def settings_lines(self, *lines):
        with open(self.settings, "w") as conf:
            conf.write("".join(line + "\n" for line in lines))


def settings_fifo(f):
    os.mkfifo(f.settings)


def settings_dev_zero(f):
    os.symlink("/dev/zero", f.settings)


def settings_dev_urandom(f):
    os.symlink("/dev/urandom", f.settings)


def settings_socket(f):
    sock = socket.socket(socket.AF_UNIX)
    sock.bind(f.settings)
    sock.close()
    assert stat.S_ISSOCK(os.lstat(f.settings).st_mode), "no socket made"


def settings_directory(f):
    os.mkdir(f.settings)
    with open(os.path.join(f.settings, "kojiban.conf"), "wb") as inside:
        inside.write(f.due_line())


def settings_garbage(f):
    with open(f.settings, "wb") as conf:
        conf.write(os.urandom(3000) + b"\0" + f.due_line() + os.urandom(3000))


def settings_huge(f):
    with open(f.settings, "wb") as conf:
        conf.write(f.due_line())
        for _ in range(100):
            conf.write(os.urandom(1 << 20))


# Values that are there but are not one plain text, each with a due date a careless reader
# would find; none may be taken for a first run and overwritten.
def settings_list(f):
    f.settings_lines("[Settings]", f"Duration={f.due()}, x")


def settings_variant(f):
    # A date as a typed value (QDate 2020-01-01), which a reader that takes any value as text
    # would find due.
    f.settings_lines("[Settings]", r"Duration=@Variant(\0\0\0\xe\0\0%\x84\xe2)")


def settings_invalid(f):
    f.settings_lines("[Settings]", f"Other={f.due()}", "Duration=@Invalid()")


def settings_empty(f):
    # An emptied entry is a first run: today's date is kept, with no question.
    f.settings_lines("[Settings]", "Duration=")


def settings_relative_xdg(f):
    # A relative XDG_CONFIG_HOME is ignored: the first run keeps its date in ~/.config, the next
    # start reads it from there, and nothing lands in the current folder.
    f.settings = os.path.join(f.program.home, ".config", "kojiban", "kojiban.conf")
    f.cwd = os.path.join(f.program.work, "cwd")
    os.mkdir(f.cwd)
    f.env = {"XDG_CONFIG_HOME": "config"}
    f.remove = []


def lock_directory(f):
    for lock in f.locks:
        os.makedirs(os.path.join(lock, "inside"))
    f.remove = f.locks


def lock_fifo(f):
    for lock in f.locks:
        os.mkfifo(lock)
    f.remove = f.locks


def lock_empty(f):
    for lock in f.locks:
        open(lock, "w").close()


def lock_garbage(f):
    for path in f.locks:
        with open(path, "wb") as lock:
            lock.write(os.urandom(2000))


def lock_nowhere(f):
    # Nowhere to lock at all: both system places' lock paths and the fallback folder are in the
    # way, so the user is told so, and the program starts all the same.
    for lock in f.locks:
        os.mkdir(lock)
    cache = os.path.join(f.program.home, ".cache")
    os.makedirs(cache, exist_ok=True)
    open(os.path.join(cache, "kojiban"), "w").close()
    f.remove = [*f.locks, os.path.join(cache, "kojiban")]


@dataclass(frozen=True)
class Fault:
    """A row of the fault table: what puts the odd thing in the way, and what follows from it."""

    make: object
    # In the way of the lock (the settings then hold a fresh date and must stay as they are),
    # else of the settings.
    lock: bool = False
    # The user must be told, in a message box before the main window.
    message: bool = False
    # Taken for a first run: today's date is kept, and read back at the next start.
    first_run: bool = False
    # An empty or garbage file at the lock path simply serves as the lock.
    lock_may_change: bool = False


FAULTS = {fault.make.__name__.replace("_", "-"): fault for fault in (
    Fault(settings_fifo), Fault(settings_dev_zero), Fault(settings_dev_urandom),
    Fault(settings_socket), Fault(settings_directory), Fault(settings_garbage),
    Fault(settings_huge), Fault(settings_list), Fault(settings_variant), Fault(settings_invalid),
    Fault(settings_empty, first_run=True), Fault(settings_relative_xdg, first_run=True),
    Fault(lock_directory, lock=True), Fault(lock_fifo, lock=True),
    Fault(lock_empty, lock=True, lock_may_change=True),
    Fault(lock_garbage, lock=True, lock_may_change=True),
    Fault(lock_nowhere, lock=True, message=True),
)}


@pytest.mark.ctest("e2e_fault_{fault}")
@pytest.mark.parametrize("fault", FAULTS)
def test_odd_surroundings(desktop_session, fault):
    """One odd thing in the program's way before it starts: the main window within HARD.START_UNDER_FAULT with no
    question (or, where the fault must be reported, a message box and then the main window),
    resident memory under HARD.RESIDENT_MIB, a way out with status 0, the settings untouched byte for
    byte, a still-working guard against a second copy, and a normal start once the fault is
    gone."""
    s = desktop_session
    fault = FAULTS[fault]
    f = Surroundings(s.program, s.program.conf_path, remove=[s.program.conf_path])
    os.makedirs(os.path.dirname(f.settings), exist_ok=True)
    if fault.lock:
        # A fresh date, so that the settings take no part and must stay exactly as they are.
        f.settings_lines("[Settings]", f"Duration={s.program.days_from_today(0)}")
        f.remove = []
    fault.make(f)
    settings_before = fingerprint(f.settings)
    lock_before = [fingerprint(lock) for lock in f.locks]

    appear = HARD.START_UNDER_FAULT
    started = time.monotonic()
    kojiban = s.program.start("kojiban", cwd=f.cwd, **f.env)
    if fault.message:
        deadline = Timeout(appear, hard=True)
        while not (boxes := s.desktop.find(title=BOX_TITLE, pid=kojiban.pid)):
            assert not deadline.over(), f"no message box within {appear:g} s"
            time.sleep(0.02)
        box = boxes[0]
        s.desktop.screenshot("message", box)
        s.hands.keys(box, "Return")
        main = s.desktop.wait_for(QUICK, role=ROLE.main)
    else:
        main = plain_start(s.desktop, appear)
    print(f"main window after {time.monotonic() - started:.3f} s")
    s.desktop.screenshot("started", main)
    rss = resident_kib(kojiban.pid)
    print(f"VmRSS {rss} KiB")
    assert SANITIZED or rss < HARD.RESIDENT_MIB * 1024, \
        f"resident memory {rss} KiB, not under {HARD.RESIDENT_MIB} MiB"
    holds(lambda: s.desktop.count(title=BOX_TITLE) == 0, NO_MORE_WINDOWS,
          "a message box showed after start-up")

    # The guard still finds the running copy, wherever it had to keep its lock.
    if not fault.message:
        second = s.program.start("second", cwd=f.cwd, **f.env)
        s.hands.keys(s.desktop.message_box(WINDOW, pid=second.pid), "Return")
        second.wait_exit()
        assert kojiban.alive(), "the running copy ended"

    leave_and_exit(s, kojiban, main)
    if fault.first_run:
        today = datetime.date.today().isoformat()
        stored = s.program.stored_duration(f.settings)
        assert stored and stored.startswith(today + "T"), \
            f"the first run kept no date in {f.settings}: {stored!r}"
        # Read back from there at the next start: no second first run, no write.
        settings_before = fingerprint(f.settings)
        again = s.program.start("again", cwd=f.cwd, **f.env)
        leave_and_exit(s, again, plain_start(s.desktop))
    assert fingerprint(f.settings) == settings_before, \
        f"the settings changed: {fingerprint(f.settings)}"
    if not fault.lock_may_change:
        lock_after = [fingerprint(lock) for lock in f.locks]
        assert lock_after == lock_before, f"the thing at a lock path changed: {lock_after}"
    if f.cwd:
        assert not os.listdir(f.cwd), f"written into the current folder: {os.listdir(f.cwd)}"

    # With the fault gone, a normal start.
    for path in f.remove:
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
    leave_and_exit(s, s.program.start("next"), plain_start(s.desktop))
