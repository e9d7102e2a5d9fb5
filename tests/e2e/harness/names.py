"""The program's own names as the harness meets them, each written once: the window roles it
finds windows by, the title of its message boxes, and the site's paths its links and the
referral form hand to the browser. A rename in the program is one line here."""

from types import SimpleNamespace

# WM_WINDOW_ROLE of each top-level window.
ROLE = SimpleNamespace(main="mainWindow", result="resultWindow", about="aboutBox",
                       closing="closingScreen")

# Every message box of the program carries this title (kept by os/message_boxes.cpp alone; the
# build generates no header with it).
BOX_TITLE = "Kojiban"

# Below the configured site root (SITE_ROOT): the page script, the page key of the referral
# form, and the address the form hands back as where it came from.
PAGES_PATH = "/kojiban/ssd.php"
REFERRAL_PAGE = "tuva-refer-a-friend"
RETURN_PATH = "/kojiban/"

# The layout tool's keys (kojiban_layout prints KEY=(x y ...)), as cases ask for them:
# layout.KANJI_PICTURE is the tool's value under LAYOUT_KEYS["KANJI_PICTURE"].
LAYOUT_KEYS = {name: name for name in (
    "MAIN_CLIENT", "KANJI_PICTURE", "KANJI_PICTURE_RECT", "PLEASE_WAIT_RECT", "MAIN_FORUM", "MAIN_BANNER",
    "RESULT_CLIENT", "RESULT_BACK", "RESULT_EXIT", "RESULT_FORUM", "RESULT_BANNER",
    "ABOUT_CLIENT", "ABOUT_HOME", "ABOUT_DETAILS",
    "CLOSING_CLIENT", "CLOSING_VISIT", "CLOSING_SOFTWARES", "CLOSING_EXIT", "CLOSING_NAME", "CLOSING_EMAIL",
    "CLOSING_FRIEND_NAME", "CLOSING_FRIEND_EMAIL",
)}
# The prefix of the tool's keys for every text of a window, whose contrast is measured.
LAYOUT_TEXTS = {"main": "TEXT_MAIN_", "result": "TEXT_RESULT_", "about": "TEXT_ABOUT_",
                "closing": "TEXT_CLOSING_"}
