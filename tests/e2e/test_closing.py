"""Leaving: the closing screen comes up in place of the window left, and its refer-a-friend form
hands the browser exactly what was typed."""

from harness.checks import expect_centred, expect_client, expect_nag, expect_referral
from harness.names import BOX_TITLE, ROLE
from harness.steps import reading
from harness.waiting import STARTUP


def test_way_out(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    first = program.start("first")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    # Leaving the main window by its close box.
    desktop.close(main)
    nag = expect_nag(desktop, layout)
    expect_centred(desktop, nag)
    desktop.gone(role=ROLE.main)
    desktop.screenshot("closing-screen", nag)
    hands.click(nag, layout.CLOSING_EXIT)
    first.wait_exit()
    assert not desktop.windows(), f"windows left on the screen:\n{desktop.describe_screen()}"

    # Leaving the result window by its close box, then a referral with awkward text.
    second = program.start("second")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    result = reading(desktop_session, main, bar)
    desktop.close(result)
    nag = expect_nag(desktop, layout)
    desktop.gone(role=ROLE.result)
    assert not desktop.shown(role=ROLE.main), "the main window came back on leaving the result window"

    program.mark_urls()
    name, email, rest = ' Zoë & Ann #1 + ½ = 100% "x" ', "zoë+tag@exa", "mple.org"
    friend_email, friend_name = "o'brien&co@example.com#top", "Łukasz?a=b;c/d 日本"
    # The closing screen comes up without taking the focus; a window manager would hand it
    # over on the first click, before the click reaches a field. There is none here.
    desktop.activate(nag)
    hands.click(nag, layout.CLOSING_NAME)
    hands.type(name, nag)
    # A space typed into an e-mail field is refused with a message and never lands.
    hands.click(nag, layout.CLOSING_EMAIL)
    hands.type(email, nag)
    hands.press("space")
    box = desktop.message_box()
    hands.keys(box, "Return")
    desktop.gone(title=BOX_TITLE)
    hands.type(rest, nag)
    hands.click(nag, layout.CLOSING_FRIEND_EMAIL)
    hands.type(friend_email, nag)
    hands.click(nag, layout.CLOSING_FRIEND_NAME)
    hands.type(friend_name, nag)
    # The message field lies out of sight; the keyboard still reaches it after the friend's name.
    hands.press("Tab", "ctrl+a")
    hands.type("Hi & bye", nag)
    hands.press("Return")
    hands.type("second line: 50% + #tags", nag)
    # Enter in the message breaks the line as the field's own text does, with CR LF.
    message = "Hi & bye\r\nsecond line: 50% + #tags"
    desktop.screenshot("referral", nag)
    hands.keys(nag, "alt+n")
    # Trimmed of the blanks around it, and otherwise exactly as typed.
    expect_referral(program, "referral", name.strip(), email + rest, message, friend_name, friend_email)
    assert desktop.shown(role=ROLE.closing), "the closing screen went away after the referral"
    hands.keys(nag, "alt+n")
    expect_referral(program, "referral again", name.strip(), email + rest, message, friend_name,
                    friend_email)

    desktop.close(nag)
    second.wait_exit()
    assert not desktop.windows(), f"windows left on the screen:\n{desktop.describe_screen()}"


def test_referral_hidden_message(desktop_session):
    """The hidden message field, never touched, goes out as its text at creation."""
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    hands.menu(main, "f", "x")
    nag = expect_nag(desktop, layout)
    program.mark_urls()
    desktop.activate(nag)
    for field, text in ((layout.CLOSING_NAME, "Ann"), (layout.CLOSING_EMAIL, "ann@example.org"),
                        (layout.CLOSING_FRIEND_EMAIL, "bob@example.org"), (layout.CLOSING_FRIEND_NAME, "Bob")):
        hands.click(nag, field)
        hands.type(text, nag)
    desktop.screenshot("referral", nag)
    hands.keys(nag, "alt+n")
    expect_referral(program, "referral with the message untouched", "Ann", "ann@example.org",
                    "Your Message\r\n", "Bob", "bob@example.org")
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()
