"""A reading: the click, the three-second pause with its panel, the result window, and each way
back to the main window."""

import time

from harness.checks import expect_centred, expect_client, expect_idle, expect_waiting
from harness.waiting import STARTUP, WINDOW


def test_reading(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role="mainWindow")
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    expect_idle(desktop, layout, main, bar, "main-window")

    for way in ("button", "alt+b", "enter", "file-back"):
        t0 = time.monotonic()
        hands.click(main, layout.KANJI_PICTURE, bar)
        t1 = time.monotonic()
        expect_waiting(desktop, layout, main, bar, f"please-wait-{way}")
        assert desktop.shown(role="mainWindow"), "the main window went away during the pause"
        result = desktop.wait_for(WINDOW, why="no result window after the click", role="resultWindow")
        t2 = time.monotonic()
        # The three seconds count from the click, which came after t0.
        assert t2 - t0 >= 3.0, f"the result window came {t2 - t0:.3f} s after the click ({way})"
        assert t2 - t1 <= 3.5, f"the result window came only {t2 - t1:.3f} s after the click ({way})"
        assert not desktop.shown(role="mainWindow"), "the main window is still visible beside the result"
        assert not desktop.shown(role="closingScreen"), "the closing screen showed during a reading"
        result_bar = expect_client(desktop, result, layout.RESULT_CLIENT)
        expect_centred(desktop, result)
        desktop.screenshot(f"result-{way}", result)

        if way == "button":
            hands.click(result, layout.RESULT_BACK, result_bar)
        elif way == "alt+b":
            hands.keys(result, "alt+b")
        elif way == "enter":
            hands.keys(result, "Return")  # the focus starts on Back
        else:
            hands.menu(result, "f", "b")
        again = desktop.wait_for(WINDOW, role="mainWindow")
        assert again == main, f"Back ({way}) brought a new main window"
        desktop.gone(role="resultWindow")
        time.sleep(0.2)
        assert not desktop.shown(role="closingScreen"), f"the closing screen stayed after Back ({way})"
        expect_idle(desktop, layout, main, bar, f"back-{way}")
    assert kojiban.alive(), "the program ended"
