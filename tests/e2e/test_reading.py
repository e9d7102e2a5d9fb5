"""A reading: the click, the three-second pause with its panel, the result window, and each way
back to the main window."""

import time

import pytest

from harness.checks import expect_centred, expect_client, expect_idle, expect_waiting
from harness.names import ROLE
from harness.waiting import HARD, STARTUP, WINDOW, holds

# Each way back from the result window to the main window.
BACK = {
    "button": lambda s, result, bar: s.hands.click(result, s.layout.RESULT_BACK, bar),
    "alt+b": lambda s, result, bar: s.hands.keys(result, "alt+b"),
    "enter": lambda s, result, bar: s.hands.keys(result, "Return"),  # the focus starts on Back
    "file-back": lambda s, result, bar: s.hands.menu(result, "f", "b"),
}
# Room for a closing screen that should not come after Back.
NO_CLOSING = 0.2


@pytest.mark.cost(20)
@pytest.mark.serial(reason="times the three-second pause")
def test_reading(desktop_session):
    s = desktop_session
    desktop, hands, program, layout = s.desktop, s.hands, s.program, s.layout
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    expect_idle(desktop, layout, main, bar, "main-window")

    for way, back in BACK.items():
        t0 = time.monotonic()
        hands.click(main, layout.KANJI_PICTURE, bar)
        t1 = time.monotonic()
        expect_waiting(desktop, layout, main, bar, f"please-wait-{way}")
        assert desktop.shown(role=ROLE.main), "the main window went away during the pause"
        result = desktop.wait_for(WINDOW, why="no result window after the click", role=ROLE.result)
        t2 = time.monotonic()
        # The pause counts from the click, which came after t0.
        assert t2 - t0 >= HARD.PAUSE, f"the result window came {t2 - t0:.3f} s after the click ({way})"
        assert t2 - t1 <= HARD.RESULT_AFTER_CLICK, \
            f"the result window came only {t2 - t1:.3f} s after the click ({way})"
        assert not desktop.shown(role=ROLE.main), "the main window is still visible beside the result"
        assert not desktop.shown(role=ROLE.closing), "the closing screen showed during a reading"
        result_bar = expect_client(desktop, result, layout.RESULT_CLIENT)
        expect_centred(desktop, result)
        desktop.screenshot(f"result-{way}", result)

        back(s, result, result_bar)
        again = desktop.wait_for(WINDOW, role=ROLE.main)
        assert again == main, f"Back ({way}) brought a new main window"
        desktop.gone(role=ROLE.result)
        holds(lambda: not desktop.shown(role=ROLE.closing), NO_CLOSING,
              f"the closing screen showed after Back ({way})")
        expect_idle(desktop, layout, main, bar, f"back-{way}")
    assert kojiban.alive(), "the program ended"
