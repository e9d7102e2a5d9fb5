"""Starting the program: the first run, a second copy, the update reminder, and what it leaves
on disk and on the network."""

import datetime
import os
import time

from harness.checks import expect_centred, expect_client, expect_nag
from harness.desktop import BOX_TITLE
from harness.waiting import STARTUP


def test_start(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    first = program.start("first")
    main = desktop.wait_for(STARTUP, role="frmMain")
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
    time.sleep(0.5)
    assert desktop.count(pid=second.pid) == 1, \
        f"the second copy shows more than its message:\n{desktop.describe_screen()}"
    assert desktop.count(role="frmMain") == 1, "not exactly one main window"
    desktop.screenshot("already-running")
    hands.keys(box, "Return")
    second.wait_exit()
    assert program.conf_text() == conf_before, "the second copy wrote the settings"
    program.expect_urls("second copy")  # the reminder did not run
    assert first.alive(), "the first copy ended"
    assert desktop.shown(role="frmMain"), "the first copy's main window went away"
    assert desktop.geometry(main) == where_before, "the first copy's main window moved"
    hands.menu(main, "h", "o")
    program.expect_urls("first copy after the second", program.page("help-web-page"))
