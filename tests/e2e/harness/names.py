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
