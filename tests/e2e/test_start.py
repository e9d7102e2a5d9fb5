"""Starting the program: the first run, a second copy, the update reminder, and what it leaves
on disk and on the network."""

import datetime
import os
import time

from harness.checks import expect_centred, expect_client, expect_nag
from harness.names import BOX_TITLE, ROLE
from harness.steps import reading
from harness.waiting import STARTUP, holds

# Room for a second window of the second copy, which should not come.
NO_MORE_WINDOWS = 0.5


def test_start(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    first = program.start("first")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    expect_centred(desktop, main)
    desktop.screenshot("main", main)
    assert bar > 0, "the main window has no menu bar"
    assert desktop.count(title=BOX_TITLE) == 0, "a message box came with the first start"
    # First run: no question, and today's date is kept for the next reminder.
    today = datetime.date.today().isoformat()
    assert (program.stored_duration() or "").startswith(today + "T"), \
        f"first run stored {program.stored_duration()!r}, not today's date"

    # A second copy, with a reminder due: it only says that one is running, and goes.
    program.write_duration(program.days_from_today(-20))
    conf_before = program.conf_text()
    where_before = desktop.geometry(main)
    program.mark_urls()
    second = program.start("second")
    box = desktop.message_box(STARTUP, pid=second.pid)
    holds(lambda: desktop.count(pid=second.pid) == 1 and desktop.count(role=ROLE.main) == 1,
          NO_MORE_WINDOWS, f"the second copy shows more than its message, or a second main "
          f"window came:\n{desktop.describe_screen()}")
    desktop.screenshot("already-running")
    hands.keys(box, "Return")
    second.wait_exit()
    assert program.conf_text() == conf_before, "the second copy wrote the settings"
    program.expect_urls("second copy")  # the reminder did not run
    assert first.alive(), "the first copy ended"
    assert desktop.shown(role=ROLE.main), "the first copy's main window went away"
    assert desktop.geometry(main) == where_before, "the first copy's main window moved"
    hands.menu(main, "h", "o")
    program.expect_urls("first copy after the second", program.page("help-web-page"))


def _leave(desktop, hands, layout, main, copy):
    desktop.close(main)
    nag = expect_nag(desktop, layout)
    hands.keys(nag, "alt+x")
    copy.wait_exit()


def _stored_moment(program):
    stored = program.stored_duration()
    try:
        return datetime.datetime.fromisoformat(stored).timestamp()
    except (TypeError, ValueError):
        raise AssertionError(f"unreadable date {stored!r}") from None


def test_reminder(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    # Fourteen days back: not due, nothing written.
    program.write_duration(program.days_from_today(-14))
    before = program.conf_text()
    quiet = program.start("quiet")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    assert desktop.count(title=BOX_TITLE) == 0, "asked about an update 14 days after the last time"
    assert program.conf_text() == before, "a date 14 days back was rewritten"
    hands.menu(main, "f", "x")
    nag = expect_nag(desktop, layout)
    hands.keys(nag, "alt+x")
    quiet.wait_exit()

    # Fifteen days back, answered No: the date is renewed, no page opens.
    program.write_duration(program.days_from_today(-15))
    program.mark_urls()
    written_after = int(time.time())
    no = program.start("no")
    box = desktop.message_box(STARTUP)
    assert not desktop.shown(role=ROLE.main), "the main window showed before the question was answered"
    desktop.screenshot("question", box)
    hands.keys(box, "alt+n")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    stored = _stored_moment(program)
    assert written_after - 1 <= stored <= time.time() + 1, \
        f"after No the stored date is {program.stored_duration()!r}, not now"
    program.expect_urls("reminder answered No")
    _leave(desktop, hands, layout, main, no)

    # Fifteen days ahead (the clock was set back), answered Yes: the date is renewed and the
    # download page opens.
    program.write_duration(program.days_from_today(15))
    written_after = int(time.time())
    yes = program.start("yes")
    box = desktop.message_box(STARTUP)
    hands.keys(box, "alt+y")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    program.expect_urls("reminder answered Yes", program.page("download-web-page"))
    stored = _stored_moment(program)
    assert written_after - 1 <= stored <= time.time() + 1, \
        f"after Yes the stored date is {program.stored_duration()!r}, not now"
    _leave(desktop, hands, layout, main, yes)


NETWORK_TABLES = ("tcp", "tcp6", "udp", "udp6", "raw", "raw6")


def _network_inodes():
    inodes = set()
    for table in NETWORK_TABLES:
        try:
            with open(f"/proc/net/{table}") as lines:
                next(lines)
                inodes.update(line.split()[9] for line in lines if line.strip())
        except FileNotFoundError:
            continue
    return inodes


def test_frugal(desktop_session):
    """No network connection of its own, and nothing on disk but the reminder's one date."""
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    program.mark_urls()
    hands.menu(main, "h", "o")
    program.await_url("Online Help")
    result = reading(desktop_session, main, bar)
    hands.keys(result, "alt+e")
    nag = expect_nag(desktop, layout)

    sockets = []
    for fd in os.listdir(f"/proc/{kojiban.pid}/fd"):
        try:
            target = os.readlink(f"/proc/{kojiban.pid}/fd/{fd}")
        except FileNotFoundError:
            continue
        if target.startswith("socket:["):
            sockets.append(target[len("socket:["):-1])
    assert sockets, "found no socket at all, not even the X connection: the check saw nothing"
    network = _network_inodes()
    assert not [inode for inode in sockets if inode in network], \
        f"the program holds network sockets: {[inode for inode in sockets if inode in network]}"

    written = sorted(os.path.relpath(os.path.join(base, name), program.work)
                     for folder in (program.home, program.config, program.root)
                     for base, _, names in os.walk(folder) for name in names)
    run, shared = (os.path.relpath(folder, program.work) for folder in (program.run, program.shared))
    # The shared place was new at this start, so the cache's lock is taken too; a socket sits
    # beside every lock, so that a later start finds this copy through whichever it meets.
    cache = os.path.relpath(os.path.join(program.home, ".cache", "kojiban"), program.work)
    assert written == sorted(["config/kojiban/kojiban.conf"] +
                             [f"{folder}/kojiban.{kind}" for folder in (cache, run, shared)
                              for kind in ("lock", "socket")]), \
        f"the program wrote more than its settings, its locks and its sockets: {written}"
    lines = [line for line in program.conf_text().splitlines() if line]
    assert len(lines) == 2 and lines[0] == "[Settings]", \
        f"the settings hold more than the reminder's date: {program.conf_text()!r}"
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()
    for folder in (program.run, program.shared):
        assert not os.listdir(folder), f"the lock stayed behind: {os.listdir(folder)}"
