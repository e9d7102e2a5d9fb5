"""Every link of every window hands its page to the browser, once a click, and no more."""

import pytest

from harness.checks import expect_centred, expect_client, expect_nag
from harness.names import ROLE
from harness.steps import reading
from harness.waiting import STARTUP, WINDOW


@pytest.mark.cost(25)
def test_links(desktop_session):
    desktop, hands, program, layout = (desktop_session.desktop, desktop_session.hands,
                                       desktop_session.program, desktop_session.layout)
    page = program.page
    kojiban = program.start("kojiban")
    main = desktop.wait_for(STARTUP, role=ROLE.main)
    bar = expect_client(desktop, main, layout.MAIN_CLIENT)
    program.mark_urls()
    for item, what, key in (("o", "Online Help", "help-web-page"),
                            ("v", "Visit Us Online", "home-page"),
                            ("u", "Check for Software Update", "download-web-page")):
        hands.menu(main, "h", item)
        program.expect_urls(f"main: {what}", page(key))
    hands.click(main, layout.MAIN_FORUM, bar)
    program.expect_urls("main: forum banner", page("home-page"))

    # Whichever banner lies in front answers, and only it; each click once.
    hands.click(main, layout.MAIN_BANNER, bar)
    program.await_url("main: banner")
    banner_url = program.new_urls()[0]
    assert banner_url in (page("co-brand"), page("fully-branded")), \
        f"main: banner handed over {banner_url!r}"
    program.expect_urls("main: banner", banner_url)
    hands.click(main, layout.MAIN_BANNER, bar)
    program.expect_urls("main: banner again", banner_url)

    # The About box is modal: the main window takes no clicks meanwhile.
    hands.menu(main, "h", "a")
    about = desktop.wait_for(WINDOW, role=ROLE.about)
    x, y, w, h = desktop.geometry(about)
    assert (w, h) == layout.ABOUT_CLIENT, f"About box is {w}x{h}, not {layout.ABOUT_CLIENT}"
    expect_centred(desktop, about)
    desktop.screenshot("about", about)
    hands.click(main, layout.MAIN_FORUM, bar)
    program.expect_urls("main under the About box")
    hands.click(about, layout.ABOUT_HOME)
    program.expect_urls("About: home page link", page("home-page"))
    assert desktop.shown(role=ROLE.about), "the About box closed after its home page link"
    hands.click(about, layout.ABOUT_DETAILS)
    program.expect_urls("About: details link", page("fully-branded"))
    assert desktop.shown(role=ROLE.about), "the About box closed after its details link"
    hands.keys(about, "Escape")
    desktop.gone(role=ROLE.about)
    assert desktop.shown(role=ROLE.main), "the main window went away with the About box"

    result = reading(desktop_session, main, bar)
    result_bar = expect_client(desktop, result, layout.RESULT_CLIENT)
    for item, what, key in (("o", "Online Help", "help-web-page"),
                            ("v", "Visit Us Online", "home-page"),
                            ("c", "Check for Software Update", "download-web-page")):
        hands.menu(result, "h", item)
        program.expect_urls(f"result: {what}", page(key))
    hands.click(result, layout.RESULT_FORUM, result_bar)
    program.expect_urls("result: forum banner", page("home-page"))
    hands.click(result, layout.RESULT_BANNER, result_bar)
    program.expect_urls("result: banner (always full branding)", page("fully-branded"))
    hands.menu(result, "h", "a")
    about = desktop.wait_for(WINDOW, role=ROLE.about)
    hands.keys(about, "Return")
    desktop.gone(role=ROLE.about)
    assert desktop.shown(role=ROLE.result), "the result window went away with the About box"

    # Back to the main window: its banner is the one it had.
    hands.keys(result, "alt+b")
    main = desktop.wait_for(WINDOW, role=ROLE.main)
    hands.click(main, layout.MAIN_BANNER, bar)
    program.expect_urls("main after a reading: banner", banner_url)

    desktop.close(main)
    nag = expect_nag(desktop, layout)
    hands.click(nag, layout.CLOSING_VISIT)
    program.expect_urls("closing screen: visit box", page("home-page"))
    hands.click(nag, layout.CLOSING_VISIT)
    program.expect_urls("closing screen: visit box again", page("home-page"))
    hands.click(nag, layout.CLOSING_SOFTWARES)
    program.expect_urls("closing screen: other softwares", page("velmorasoftwares"))
    hands.keys(nag, "alt+x")
    kojiban.wait_exit()
    assert not desktop.windows(), f"windows left on the screen:\n{desktop.describe_screen()}"
