"""What a window does with the links a user follows, and where it says it is: addresses of the
desktop's keep the page, a page from elsewhere is named in the title, Back and Forward by key
and mouse, links opened elsewhere by middle button, Ctrl or Shift, and the hint over a page
that took the whole screen. In an X server with a window manager (openbox), which gives the
window the keyboard and lets it take the whole screen; launchers are fakes that log."""

import subprocess
import time

import pytest

from harness import HttpServer, Picture, wait_until, x, x_server_with_window_manager
from test_opener import launchers  # noqa: F401  (a fixture)

PROGRAM = "Zelnor IT Assistant"


@pytest.fixture(scope="module")
def display():
    with x_server_with_window_manager() as name:
        yield name


@pytest.fixture
def elsewhere():
    """A second site on 127.0.0.1: another origin than the start page's."""
    with HttpServer() as other:
        yield other


def xdotool(app, *argv):
    subprocess.run(["xdotool", *argv], env=app.env, check=True, capture_output=True, timeout=20)


# Each link fills a band of the page, 100 px high, in the order given.
def start_page(launch, server, launchers, links, extra=""):
    bands = "".join(
        f'<a id="link{i}" href="{href}" {attributes} style="position: absolute; left: 0; '
        f'top: {i * 100}px; width: 100%; height: 90px; background: #ddd">link {i}</a>'
        for i, (href, attributes) in enumerate(links))
    url = server.page("/start", f"""<!doctype html><title>start</title>
        <style>html, body {{ margin: 0; background: #fff }}</style>{bands}{extra}
        <script>window.onload = () => fetch("/ready", {{ method: "POST", body: "start" }});</script>""")
    app = launch(env={"STARTUP_URL": url, **launchers["env"]})
    window = app.window()
    wait_until(lambda: ("/ready", "start") in server.bodies, what="the start page")
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    return app, window


def click_band(app, window, band, button=1, modifier=None):
    xdotool(app, "mousemove", "--window", window, "300", str(band * 100 + 45))
    if modifier:
        xdotool(app, "keydown", modifier)
    xdotool(app, "click", str(button))
    if modifier:
        xdotool(app, "keyup", modifier)


FIELD = """<input id="field" style="position: absolute; left: 20px; top: 520px; width: 300px">
    <button id="tell" style="position: absolute; left: 20px; top: 580px; width: 200px;
        height: 60px" onclick="fetch('/report', { method: 'POST', body: JSON.stringify(
        { field: document.getElementById('field').value }) })">tell</button>
    <script>document.getElementById("field").addEventListener("input",
        () => fetch("/typed", { method: "POST", body: "typed" }));
    document.getElementById("link3").onclick = (event) => {
        event.preventDefault(); location.href = "mailto:script@example.test"; };</script>"""

# Unsaved work: leaving the page would ask first, so the page is not to be left at all.
UNSAVED = """<script>addEventListener("beforeunload", (event) => {
    if (document.getElementById("field").value) event.preventDefault(); });</script>"""

# band clicked, address handed to the desktop (None: nothing)
UNSHOWN = [
    ("mailto", 0, "mailto:help@example.test?subject=Ticket%2042"),
    ("tel", 1, "tel:+1-555-0100"),
    ("ftp", 2, None),
    ("script-mailto", 3, None),  # the user's click, but no link: a script's navigation
    # The link's server sends it on: no link of the user's, and the page was left for the link
    # (with unsaved work, the user was asked whether to leave), but comes to nothing.
    ("redirect-mailto", 4, None),
]


@pytest.mark.parametrize("name,band,address", UNSHOWN, ids=[c[0] for c in UNSHOWN])
def test_links_to_what_the_engine_cannot_show_keep_the_page(launch, server, launchers, name,
                                                            band, address, tmp_path):
    app, window = start_page(launch, server, launchers, [
        ("mailto:help@example.test?subject=Ticket%2042", ""), ("tel:+1-555-0100", ""),
        ("ftp://files.example.test/file.txt", ""), ("#", ""), ("/mail-hop", "")],
        FIELD + ("" if name == "redirect-mailto" else UNSAVED))
    server.routes["/mail-hop"] = (302, {"Location": "mailto:hop@example.test"}, b"")
    # Half a ticket, typed for real.
    def typed():
        app.click(window, 100, 530)
        xdotool(app, "type", "--delay", "20", "H")
        return ("/typed", "typed") in server.bodies
    wait_until(typed, timeout=20, interval=0.5, what="typing into the field")
    xdotool(app, "type", "--delay", "20", "alf a ticket")
    click_band(app, window, band)
    if address:
        record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
        assert record["argv"] == [address]
    if name == "ftp":
        # A note over the page says why nothing opened (software compositing, as the harness
        # sets it): dark where the page is light.
        time.sleep(0.5)
        note = Picture(app.screenshot(window, tmp_path / "note.png"))
        assert max(note.pixel(300, 22)) < 100
    time.sleep(1)
    assert launchers["launched"]() == ([] if address is None else [record])
    # The same document, with what was typed, still answers.
    app.click(window, 100, 610)
    report = server.report()
    assert report["field"].endswith("Half a ticket")  # the first key may land twice
    assert server.paths().count("/start") == 1
    assert app.title(window) == PROGRAM
    assert app.visible_windows() == [window]


def names_origin(title, site):
    return title != PROGRAM and f"127.0.0.1:{site.port}" in title and title.endswith(PROGRAM)


def test_the_title_names_a_page_from_elsewhere_and_back_and_forward_go_there(
        launch, server, launchers, elsewhere):
    elsewhere.page("/away", "<!doctype html><title>Vendor</title><p>vendor's page")
    server.routes["/hop"] = (302, {"Location": elsewhere.origin + "/signed-in"}, b"")
    elsewhere.page("/signed-in", "<!doctype html><title>Sign in</title><p>provider")
    server.page("/own", "<!doctype html><title>own</title><p>our own again")
    app, window = start_page(launch, server, launchers,
                             [(elsewhere.origin + "/away", ""), ("/hop", "")])
    assert app.title(window) == PROGRAM
    # Alt+Left on the start page does not take the window back to its loading page.
    xdotool(app, "key", "alt+Left")
    time.sleep(1)
    assert server.paths().count("/start") == 1 and app.title(window) == PROGRAM

    click_band(app, window, 0)
    elsewhere.wait_request("/away")
    wait_until(lambda: names_origin(app.title(window), elsewhere), what="the origin in the title")
    xdotool(app, "key", "alt+Left")
    wait_until(lambda: app.title(window) == PROGRAM, what="the program's own title again")
    xdotool(app, "key", "alt+Right")
    wait_until(lambda: names_origin(app.title(window), elsewhere), what="forward again")
    # The mouse's back button (8) and forward button (9).
    xdotool(app, "mousemove", "--window", window, "300", "300", "click", "8")
    wait_until(lambda: app.title(window) == PROGRAM, what="back by the mouse")
    xdotool(app, "click", "9")
    wait_until(lambda: names_origin(app.title(window), elsewhere), what="forward by the mouse")
    xdotool(app, "click", "8")
    wait_until(lambda: app.title(window) == PROGRAM, what="back by the mouse again")

    # A redirect to another origin names where it ended.
    click_band(app, window, 1)
    elsewhere.wait_request("/signed-in")
    wait_until(lambda: names_origin(app.title(window), elsewhere), what="the redirect's origin")


# Rows of links opened elsewhere: where the link leads, its target, the button and key, and
# what happens: the address handed to the desktop, or "pop-up" for a window of the program.
ELSEWHERE_CLICKS = [
    ("other", "", 1, "ctrl", "{elsewhere}/away"),  # dead before: cancelled, then refused
    ("other", "", 1, "shift", "{elsewhere}/away"),
    ("other", "", 2, None, "{elsewhere}/away"),  # followed in the window before
    ("other", 'target="_blank"', 2, None, "{elsewhere}/away"),  # a pop-up before
    ("same", "", 2, None, "pop-up"),
    ("same", "", 1, "ctrl", "pop-up"),
    ("other", "", 1, "alt", None),
]


@pytest.mark.parametrize("leads,target,button,modifier,outcome", ELSEWHERE_CLICKS,
                         ids=[f"{c[0]}{'-blank' if c[1] else ''}-{c[2]}-{c[3]}"
                              for c in ELSEWHERE_CLICKS])
def test_links_the_user_opens_elsewhere(launch, server, launchers, elsewhere, leads, target,
                                        button, modifier, outcome):
    elsewhere.page("/away", "<!doctype html><title>away</title>")
    server.page("/same", "<!doctype html><title>same</title>")
    href = elsewhere.origin + "/away" if leads == "other" else "/same"
    app, window = start_page(launch, server, launchers, [(href, target)])
    click_band(app, window, 0, button, modifier)
    if outcome == "pop-up":
        server.wait_request("/same")
        wait_until(lambda: len(app.visible_windows()) == 2, what="a window of the program")
        assert launchers["launched"]() == []
    elif outcome:
        record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
        assert record["argv"] == [outcome.format(elsewhere=elsewhere.origin)]
        time.sleep(1)
        assert elsewhere.requests == [] and app.visible_windows() == [window]
    else:
        time.sleep(1.5)
        assert launchers["launched"]() == []
    assert server.paths().count("/start") == 1


def test_a_scripts_click_on_a_link_of_the_desktops_opens_nothing(launch, server, launchers):
    # Inside the user's own click, so the engine counts it as the user's gesture; but the
    # link the user clicked is another.
    app, window = start_page(launch, server, launchers, [("#", "")], """<script>
        document.getElementById("link0").onclick = (event) => {
            event.preventDefault();
            const a = document.createElement("a");
            a.href = "mailto:script@example.test";
            document.body.append(a);
            a.click();
        };</script>""")
    click_band(app, window, 0)
    time.sleep(1.5)
    assert launchers["launched"]() == []
    assert server.paths().count("/start") == 1

FULL_SCREEN_PAGE = """<!doctype html><title>video</title>
<style>html, body { margin: 0; height: 100%; background: #fff }
button { position: absolute; left: 0; top: 200px; width: 100%; height: 300px }</style>
<button onclick="document.documentElement.requestFullscreen()">full screen</button>
<script>document.onfullscreenchange = () => fetch("/report", { method: "POST",
    body: JSON.stringify(!!document.fullscreenElement) });
window.onload = () => fetch("/ready", { method: "POST", body: "start" });</script>"""

COMPOSITING = {
    "software": {},  # as the harness sets it: the engine's accelerated compositing off
    "accelerated": {"WEBKIT_DISABLE_COMPOSITING_MODE": None, "WEBKIT_FORCE_COMPOSITING_MODE": "1"},
}


@pytest.mark.parametrize("compositing", sorted(COMPOSITING))
def test_full_screen_shows_a_hint_that_fades_and_escape_leaves(launch, server, tmp_path,
                                                               compositing):
    url = server.page("/start", FULL_SCREEN_PAGE)
    app = launch(env={"STARTUP_URL": url, **COMPOSITING[compositing]})
    window = app.window()
    wait_until(lambda: ("/ready", "start") in server.bodies, what="the start page")
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    app.click(window, 300, 350)
    assert server.report() is True
    wait_until(lambda: app.geometry(window) == (1280, 1024), what="the whole screen")
    time.sleep(0.5)
    # The hint lies over the top of the page, dark on its white; a little later it is gone.
    shown = Picture(app.screenshot(window, tmp_path / "shown.png"))
    assert max(shown.pixel(640, 22)) < 100
    assert min(shown.pixel(640, 150)) > 200  # below it, the page
    time.sleep(6)
    gone = Picture(app.screenshot(window, tmp_path / "gone.png"))
    assert min(gone.pixel(640, 22)) > 200
    xdotool(app, "key", "Escape")
    assert server.report() is False
    wait_until(lambda: app.geometry(window) != (1280, 1024), what="the window's own size again")


def test_back_by_key_asks_before_leaving_unsaved_work(launch, server, launchers, elsewhere):
    elsewhere.page("/away", """<!doctype html><title>away</title>
        <input id="notes" style="position: absolute; left: 20px; top: 20px; width: 300px">
        <script>addEventListener("beforeunload", (event) => {
            if (document.getElementById("notes").value) event.preventDefault(); });
        document.getElementById("notes").oninput = () => fetch("/typed", { method: "POST" });
        </script>""")
    app, window = start_page(launch, server, launchers, [(elsewhere.origin + "/away", "")])
    click_band(app, window, 0)
    wait_until(lambda: names_origin(app.title(window), elsewhere), what="the page elsewhere")

    def typed():
        app.click(window, 100, 30)
        xdotool(app, "type", "--delay", "20", "x")
        return "/typed" in elsewhere.paths()
    wait_until(typed, timeout=20, interval=0.5, what="typing into the page")
    xdotool(app, "key", "alt+Left")
    question = wait_until(lambda: x("xdotool", "search", "--onlyvisible", "--name",
                                    "^Leave this page\\?$", env=app.env).stdout.split(),
                          what="the question")[0]
    xdotool(app, "key", "--window", question, "Escape")  # Stay
    time.sleep(1)
    assert names_origin(app.title(window), elsewhere)
    assert server.paths().count("/start") == 1


def test_the_hint_gives_way_to_what_the_engine_asks(launch, server, tmp_path):
    url = server.page("/start", FULL_SCREEN_PAGE.replace(
        "requestFullscreen()", "requestFullscreen(); setTimeout(() => alert('Saved'), 300)"))
    app = launch(env={"STARTUP_URL": url})
    window = app.window()
    wait_until(lambda: ("/ready", "start") in server.bodies, what="the start page")
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    app.click(window, 300, 350)
    assert server.report() is True
    wait_until(lambda: app.geometry(window) == (1280, 1024), what="the whole screen")
    time.sleep(1)
    asking = Picture(app.screenshot(window, tmp_path / "asking.png"))
    assert max(asking.pixel(640, 22)) > 80  # the engine's dialog, with nothing of ours over it


@pytest.mark.parametrize("href,modifier", [("mailto:help@example.test", None), ("/same", "ctrl")],
                         ids=["mailto", "same-origin-ctrl"])
def test_a_link_opened_elsewhere_is_the_clicks_one_window(launch, server, launchers, href,
                                                          modifier):
    # The page's own handler runs first and takes the click's one window; the link then
    # opens nothing more, on the desktop or here.
    server.page("/child", "<!doctype html><title>child</title>")
    server.page("/same", "<!doctype html><title>same</title>")
    app, window = start_page(launch, server, launchers, [(href, "")], """<script>
        document.getElementById("link0").addEventListener("click",
            () => window.open("/child", "", "width=200,height=200"));</script>""")
    click_band(app, window, 0, 1, modifier)
    server.wait_request("/child")
    time.sleep(1.5)
    assert launchers["launched"]() == []
    assert "/same" not in server.paths()
    assert len(app.visible_windows()) == 2


def test_a_start_page_that_cannot_be_shown_gets_the_error_page(launch, server):
    # No page was shown yet, so there is none to keep: the loading ring must not turn for good.
    server.routes["/start"] = (302, {"Location": "mailto:help@example.test"}, b"")
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = app.window()
    text = wait_until(lambda: "cannot be opened here" in app.page_text(window) and
                      app.page_text(window), timeout=20, interval=0.5, what="the error page")
    assert "Trying again" not in text

