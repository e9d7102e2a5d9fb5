"""What the program's windows must look like, shared by the stories."""

import glob
import os
import re
import time
from urllib.parse import parse_qsl, urlsplit

from PIL import Image as PillowImage

from .desktop import Desktop
from .names import REFERRAL_PAGE, RETURN_PATH, ROLE
from .program import SECOND_URL
from .waiting import HARD, WINDOW, Timeout, holds, poll


def expect_client(desktop: Desktop, window, size):
    """The client area below the menu bar has this size; returns the bar's height."""
    x, y, w, h = desktop.geometry(window)
    bar = desktop.menu_bar_height(window)
    assert (w, h - bar) == tuple(size), \
        f"client area of {window!r} is {w}x{h - bar} below a {bar}-pixel menu bar, not {size[0]}x{size[1]}"
    return bar


ICON_FILES = os.path.join(os.path.dirname(__file__), "..", "..", "..", "assets", "icon")


def program_icon():
    """The program icon's pictures as the window system holds them: {side: (0xAARRGGBB, ...)}."""
    pictures = {}
    for path in glob.glob(os.path.join(ICON_FILES, "kojiban-*.png")):
        found = re.fullmatch(r"kojiban-(\d+)\.png", os.path.basename(path))
        if not found:
            continue  # the sharper @2x pictures are for high-density screens only
        with PillowImage.open(path) as image:
            rgba = image.convert("RGBA")
        pictures[int(found.group(1))] = tuple(
            (a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in rgba.getdata())
    assert pictures, f"no icon pictures in {ICON_FILES}"
    return pictures


def expect_program_icon(desktop: Desktop, window):
    """The window offers the window manager the program's icon, in each of its sizes."""
    want = program_icon()
    got = desktop.icons(window)
    assert sorted(got) == sorted(want), \
        f"{window!r} offers icon sizes {sorted(got)}, not the program's {sorted(want)}"
    for side in want:
        assert got[side] == want[side], f"{window!r}: the {side}-pixel icon is not the program's"


def expect_centred(desktop: Desktop, window):
    x, y, w, h = desktop.geometry(window)
    dx, dy = 2 * x + w - desktop.screen.width, 2 * y + h - desktop.screen.height
    assert abs(dx) <= 2 and abs(dy) <= 2, \
        f"{window!r} at {x},{y} {w}x{h} is not centred on the {desktop.screen.width}x{desktop.screen.height} screen"


def expect_frame_centred(desktop: Desktop, window, manager):
    """The window with the frame the manager drew around it lies centred within 3 px on the
    screen, less what the manager keeps for its own panels (Fluxbox's toolbar); with no manager
    there is no frame. The frame is known only once the window is up, so this waits for it."""
    last = None
    area_x, area_y, area_w, area_h = desktop.work_area()

    def centred():
        nonlocal last
        left, right, top, bottom = desktop.frame_extents(window)
        x, y, w, h = desktop.geometry(window)
        dx = 2 * (x - left - area_x) + w + left + right - area_w
        dy = 2 * (y - top - area_y) + h + top + bottom - area_h
        framed = manager is None or (left, right, top, bottom) != (0, 0, 0, 0)
        last = (x - left, y - top, w + left + right, h + top + bottom, framed)
        return abs(dx) <= 6 and abs(dy) <= 6 and framed

    if not poll(centred, 2):
        x, y, w, h, framed = last
        assert framed, f"{manager.name} reports no frame around {window!r}"
        raise AssertionError(f"the frame of {window!r} ({x},{y} {w}x{h}) is not centred on the "
                             f"work area {area_w}x{area_h}+{area_x}+{area_y}")


def _rect(layout_rect, bar, height=None):
    x, y, w, h = layout_rect
    return x, y + bar, w, height if height is not None else h


def expect_idle(desktop: Desktop, layout, main, bar, name):
    """The kanji picture shows and the "Please Wait" panel does not."""
    image = desktop.capture(main)
    image.save_png(desktop.screenshot_path(name))
    lit = image.count(_rect(layout.KANJI_PICTURE_RECT, bar), "lit")
    red = image.count(_rect(layout.PLEASE_WAIT_RECT, bar), "red")
    assert lit > 1000, f"{name}: the kanji picture is not showing ({lit} lit pixels)"
    assert red == 0, f"{name}: the Please Wait panel is showing ({red} red pixels)"


def expect_waiting(desktop: Desktop, layout, main, bar, name):
    """Soon after the click the panel shows in place of the picture, well before the pause
    ends."""
    deadline = Timeout(HARD.PANEL_SHOWN, hard=True)
    while True:
        image = desktop.capture(main)
        lit = image.count(_rect(layout.KANJI_PICTURE_RECT, bar, height=70), "lit")
        red = image.count(_rect(layout.PLEASE_WAIT_RECT, bar), "red")
        if red >= 100 and lit < 50:
            image.save_png(desktop.screenshot_path(name))
            return
        assert not deadline.over(), \
            f"{name}: no Please Wait panel in place of the picture ({red} red, {lit} lit pixels)"
        time.sleep(0.05)


def expect_nag(desktop: Desktop, layout, seconds=WINDOW):
    """The closing screen is up, asks to stay on top and has its size; returns it."""
    nag = desktop.wait_for(seconds, why="no closing screen", role=ROLE.closing)
    x, y, w, h = desktop.geometry(nag)
    assert (w, h) == layout.CLOSING_CLIENT, f"closing screen is {w}x{h}, not {layout.CLOSING_CLIENT}"
    states = desktop.states(nag)
    assert "_NET_WM_STATE_ABOVE" in states, f"closing screen does not ask to stay on top: {states}"
    return nag


def expect_owned(desktop: Desktop, box, owner):
    """The box is transient for the window that raised it."""
    owned_by = desktop.transient_for(box)
    assert owned_by == owner.id, f"{box!r} does not belong to {owner!r} (transient for {owned_by})"


def expect_referral(program, what, name, email, message, friend_name, friend_email):
    """One URL since the mark, whose query decodes to exactly these values."""
    program.await_url(what)
    holds(lambda: len(program.new_urls()) == 1, SECOND_URL,
          f"{what}: expected one URL, got {program.new_urls()}")
    urls = program.new_urls()
    parts = urlsplit(urls[0])
    assert f"{parts.scheme}://{parts.netloc}{parts.path}" == program.page(), \
        f"{what}: wrong page address in {urls[0]}"
    assert not parts.fragment, f"{what}: a fragment was cut off: #{parts.fragment!r}"
    try:
        got = parse_qsl(parts.query, keep_blank_values=True, strict_parsing=True,
                        encoding="utf-8", errors="strict")
    except ValueError as error:
        raise AssertionError(f"{what}: the query does not decode: {error} ({urls[0]})") from None
    want = [("page", REFERRAL_PAGE)]
    want += [(f"taf{i}", value)
             for i, value in enumerate((name, email, message, friend_name, friend_email), 1)]
    want.append(("taf6", program.site_root + RETURN_PATH))
    assert got == want, f"{what}: decoded to {got!r}, expected {want!r}"
    program.mark_urls()
