"""A user with a dark desktop, chosen the two ways Qt users choose one on Debian: qt6ct with its
"darker" scheme, and Qt's GTK theme with Adwaita's dark variant. Every text of the main window,
a reading, the About box and the closing screen with its prompts reads at 4.5:1 or better
against its ground (the WCAG level for body text), as on a light desktop; the menu bar and the
menus follow the desktop's scheme and stay readable."""

import os
from collections import Counter

import pytest

from harness.checks import expect_client, expect_nag
from harness.names import LAYOUT_TEXTS, ROLE
from harness.steps import settled_capture
from harness.waiting import QUICK, STARTUP, WINDOW, poll

READABLE = 4.5
# A pixel this close to the ground in every channel is ground: the faint gradient of a button's
# face, the edge of an anti-aliased letter.
GROUND_SPREAD = 24
INSET = 2  # a control's own edge and focus frame are not its text

QT6CT_CONF = """[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
"""


def _qt6ct(program):
    folder = os.path.join(program.config, "qt6ct")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "qt6ct.conf"), "w") as conf:
        conf.write(QT6CT_CONF)
    return {"QT_QPA_PLATFORMTHEME": "qt6ct"}


SCHEMES = {
    "light": lambda program: {},
    "qt6ct-darker": _qt6ct,
    "adwaita-dark": lambda program: {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
}


def luminance(colour):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def text_and_ground(image, rect, inset=INSET):
    """The ground of a region (its commonest colour) and its text: of the colours that cover
    enough of the region not to be the edges of letters, the one furthest from the ground (a
    button's face is a gradient; a disabled menu item may lie beside the enabled ones)."""
    x0, y0, w, h = rect
    counts = Counter(image.pixel(x, y)
                     for y in range(y0 + inset, min(y0 + h - inset, image.height))
                     for x in range(x0 + inset, min(x0 + w - inset, image.width)))
    ground = counts.most_common(1)[0][0]
    ink = {colour: n for colour, n in counts.items()
           if max(abs(a - b) for a, b in zip(colour, ground)) > GROUND_SPREAD}
    total = sum(ink.values())
    assert total >= 15, f"no text in {rect}: {counts.most_common(4)}"
    solid = [colour for colour, n in ink.items() if n >= max(4, total // 200)]
    return max(solid, key=lambda colour: contrast(colour, ground)), ground


class Report:
    """The measures of one case, kept next to its screenshots for the record."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.lines = []
        self.failures = []

    def region(self, where, image, rect, inset=INSET):
        text, ground = text_and_ground(image, rect, inset)
        ratio = contrast(text, ground)
        self.lines.append(f"{where}\t{ratio:.1f}\t#{bytes(text).hex()} on #{bytes(ground).hex()}")
        if ratio < READABLE:
            self.failures.append(f"{where}: {ratio:.2f}:1, #{bytes(text).hex()} on "
                                 f"#{bytes(ground).hex()}")
        return ground

    def window(self, which, image, layout, bar=0):
        texts = [(name, rect) for name, rect in sorted(layout.items())
                 if name.startswith(LAYOUT_TEXTS[which])]
        assert texts, f"the layout tool printed no {LAYOUT_TEXTS[which]}* texts"
        for name, (x, y, w, h) in texts:
            self.region(name, image, (x, y + bar, w, h))

    def save(self):
        path = os.path.splitext(self.desktop.screenshot_path("contrast"))[0] + ".txt"
        with open(path, "w") as out:
            out.write("\n".join(self.lines) + "\n")


def drawn(desktop, window, size):
    """Waits until the window has its size and has drawn its menu bar; returns the bar's
    height."""
    def ready():
        try:
            return expect_client(desktop, window, size) or None
        except AssertionError:
            return None
    bar = poll(ready, WINDOW)
    return bar if bar is not None else expect_client(desktop, window, size)  # says what is wrong


@pytest.mark.ctest("e2e_colour_scheme_{scheme}")
@pytest.mark.parametrize("scheme", SCHEMES)
def test_colour_scheme(desktop_session, scheme):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    report = Report(desktop)
    kojiban = program.start("kojiban", **SCHEMES[scheme](program))
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = drawn(desktop, main, layout.MAIN_CLIENT)
    image = settled_capture(desktop, main)
    image.save_png(desktop.screenshot_path("main"))
    report.window("main", image, layout, bar)
    bar_ground = report.region("MAIN_menu_bar", image, (0, 0, image.width, bar), inset=1)
    if scheme != "light":
        assert luminance(bar_ground) < 0.2, \
            f"the {scheme} scheme did not reach the program: its menu bar is #{bytes(bar_ground).hex()}"

    hands.keys(main, "alt+h")
    menu = desktop.wait_for(QUICK, why="the Help menu did not open", popup=True)
    image = settled_capture(desktop, menu)
    image.save_png(desktop.screenshot_path("help-menu"))
    report.region("MAIN_help_menu", image, (0, 0, image.width, image.height))
    hands.press("Escape")
    desktop.gone(QUICK, popup=True)

    hands.click(main, layout.KANJI_PICTURE, menu_bar=bar)
    display = desktop.wait_for(WINDOW, why="no reading", role=ROLE.result)
    bar = drawn(desktop, display, layout.RESULT_CLIENT)
    image = settled_capture(desktop, display)
    image.save_png(desktop.screenshot_path("reading"))
    report.window("result", image, layout, bar)

    hands.menu(display, "h", "a")
    about = desktop.wait_for(WINDOW, why="no About box", role=ROLE.about)
    desktop.expect_active(about)
    image = settled_capture(desktop, about)
    image.save_png(desktop.screenshot_path("about"))
    report.window("about", image, layout)
    hands.press("Escape")
    desktop.gone(QUICK, role=ROLE.about)

    hands.keys(display, "Escape")
    nag = expect_nag(desktop, layout)
    image = settled_capture(desktop, nag)
    image.save_png(desktop.screenshot_path("closing"))
    report.window("closing", image, layout)

    # A message box of the closing screen follows the desktop; it only has to be readable.
    hands.click(nag, layout.CLOSING_EMAIL)
    hands.press("space")
    box = desktop.message_box(pid=kojiban.pid)
    image = settled_capture(desktop, box)
    image.save_png(desktop.screenshot_path("message-box"))
    report.region("CLOSING_message_box", image, (0, 0, image.width, image.height))
    hands.press("Return")
    desktop.gone(QUICK, title=box.title)

    report.save()
    assert not report.failures, \
        f"texts below {READABLE}:1 under {scheme}:\n" + "\n".join(report.failures)
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()
