"""The program's own names as the harness meets them, each written once: the window roles it
finds windows by, the title of its message boxes, and the site's paths its links and the
referral form hand to the browser. A rename in the program is one line here."""

from types import SimpleNamespace

# WM_WINDOW_ROLE of each top-level window.
ROLE = SimpleNamespace(main="frmMain", result="frmDisplay", about="frmAbout",
                       closing="frmNagScreen2")

# Every message box of the program carries this title (kept by os/message_boxes.cpp alone; the
# build generates no header with it).
BOX_TITLE = "Kojiban"

# Below the configured site root (SITE_ROOT): the page script, the page key of the referral
# form, and the address the form hands back as where it came from.
PAGES_PATH = "/kojiban/ssd.php"
REFERRAL_PAGE = "tuva-refer-a-friend"
RETURN_PATH = "/kojiban/"

# The layout tool's keys (kojiban_layout prints KEY=(x y ...)), as cases ask for them:
# layout.PIC_KANJI is the tool's value under LAYOUT_KEYS["PIC_KANJI"].
LAYOUT_KEYS = {name: name for name in (
    "MAIN_CLIENT", "PIC_KANJI", "PIC_KANJI_RECT", "PLEASE_WAIT_RECT", "MAIN_FORUM", "MAIN_BANNER",
    "DISPLAY_CLIENT", "DISPLAY_BACK", "DISPLAY_EXIT", "DISPLAY_FORUM", "DISPLAY_BANNER",
    "ABOUT_CLIENT", "ABOUT_HOME", "ABOUT_DETAILS",
    "NAG_CLIENT", "NAG_VISIT", "NAG_SOFTWARES", "NAG_EXIT", "NAG_NAME", "NAG_EMAIL",
    "NAG_FRIEND_NAME", "NAG_FRIEND_EMAIL",
)}
# The prefix of the tool's keys for every text of a window, whose contrast is measured.
LAYOUT_TEXTS = {"main": "TEXT_MAIN_", "result": "TEXT_DISPLAY_", "about": "TEXT_ABOUT_",
                "closing": "TEXT_NAG_"}
