"""Link clicks as a user makes them, with fake desktop launchers that record how they ran."""

import json
import os
import pathlib
import stat
import subprocess
import time
import urllib.parse

import pytest

from conftest import PROGRAM_TEST_APP
from harness import HttpServer, wait_until

LAUNCHER = """#!/bin/sh
# Records how the program started us: arguments, parent, session, standard input.
{
  printf '{"name": "%s", "argv": [' "$(basename "$0")"
  first=1
  for arg in "$@"; do
    [ $first = 1 ] || printf ', '
    first=0
    printf '"%s"' "$(printf '%s' "$arg" | sed 's/\\\\/\\\\\\\\/g; s/"/\\\\"/g')"
  done
  printf '], "ppid": %s, "sid": %s, "stdin": "%s"}\\n' "$PPID" "$(ps -o sid= -p $$ | tr -d ' ')" \\
    "$(readlink /proc/$$/fd/0)"
} >> "$LAUNCH_LOG"
env > "$LAUNCH_LOG.$$.env"
"""


@pytest.fixture
def launchers(tmp_path):
    """A folder of fake desktop launchers placed first on PATH, and the log they write."""
    folder = tmp_path / "bin"
    folder.mkdir()
    log = tmp_path / "launched.jsonl"
    for name in ("xdg-open", "gio", "gnome-open", "kde-open", "wslview"):
        path = folder / name
        path.write_text(LAUNCHER)
        path.chmod(path.stat().st_mode | stat.S_IXUSR)

    def launched():
        if not log.exists():
            return []
        # Only whole lines: a launcher may be writing its record right now.
        return [json.loads(line) for line in log.read_text().split("\n")[:-1] if line]

    return {"env": {"PATH": f"{folder}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                    "LAUNCH_LOG": str(log)},
            "launched": launched}


def click(app, window, button=1, modifier=None):
    run = lambda *argv: subprocess.run(["xdotool", *argv], env=app.env, check=True, timeout=10)
    run("mousemove", "--window", window, "320", "240")
    if modifier:
        run("keydown", modifier)
    run("click", str(button))
    if modifier:
        run("keyup", modifier)


def open_case(launch, server, launchers, name):
    query = urllib.parse.urlencode({"case": name, "server": server.origin})
    server.page("/followed", "<!doctype html><title>followed</title>")
    app = launch(PROGRAM_TEST_APP, ["pages", "links.html?" + query], env=launchers["env"])
    window = app.window()
    wait_until(lambda: ("/ready", name) in server.bodies, what="the test page")
    return app, window


# The other site of pages/links.html: its name fails on this machine, asking no name server.
ELSEWHERE = "https://unreachable-" + "x" * 52 + ".test"

CASES = [
    # case, button, modifier, address handed to the desktop (None: nothing launched)
    ("blank-https", 1, None, ELSEWHERE + "/page?q=1#top"),
    ("plain-http", 1, None, None),
    ("plain-http", 1, "ctrl", "{server}/followed"),
    ("plain-http", 1, "shift", "{server}/followed"),
    ("blank-https", 1, "alt", None),
    ("blank-https", 1, "Meta_L", None),
    ("blank-https", 2, None, None),
    ("same-origin-blank", 1, None, None),
    ("mailto-blank", 1, None, "mailto:someone@example.test"),
    ("tel-blank", 1, None, "tel:+1-555-0100"),
    ("ftp-blank", 1, None, None),
    ("nested-blank", 1, None, ELSEWHERE + "/nested"),
    ("shadow-blank", 1, None, ELSEWHERE + "/shadow"),
    ("unparsable-blank", 1, None, None),
    ("cancelled-blank", 1, None, None),
    ("frame-blank", 1, None, None),
]


@pytest.mark.parametrize("name,button,modifier,address", CASES,
                         ids=[f"{c[0]}-{c[1]}-{c[2]}" for c in CASES])
def test_link_click(launch, server, launchers, name, button, modifier, address):
    app, window = open_case(launch, server, launchers, name)
    click(app, window, button, modifier)
    if address is None:
        time.sleep(1.5)
        assert launchers["launched"]() == []
        if name == "plain-http":
            server.wait_request("/followed")  # the web view itself follows the link
        return
    record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
    assert record["name"] == "xdg-open"
    assert record["argv"] == [address.format(server=server.origin)]
    # Fully detached: not our child, a session of its own, nothing to read from us.
    assert record["ppid"] != app.process.pid
    assert record["sid"] != os.getsid(app.process.pid)
    assert record["stdin"] == "/dev/null"
    assert "/followed" not in server.paths()  # the click itself was cancelled


def environment_of(pid):
    entries = pathlib.Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    return dict(e.decode().split("=", 1) for e in entries if b"=" in e)


def children_of(pid):
    found = []
    for stat_file in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat_file.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(stat_file.parent.name))
    return found


@pytest.mark.parametrize("user_set", [False, True], ids=["shell-set", "user-set"])
def test_launched_programs_get_the_users_environment(launch, server, launchers, tmp_path,
                                                     user_set):
    # Under Xvfb the shell turns the engine's compositing off for itself in its environment;
    # the user's browser must not inherit that. What the user set themselves still goes on.
    # So are the origins the engine may hand the user's Kerberos ticket to.
    variable, trusted = "WEBKIT_DISABLE_COMPOSITING_MODE", "SOUP_GSSAPI_TRUSTED_URIS"
    launchers["env"].update({variable: "1", trusted: "https://users.example"} if user_set
                            else {variable: None, trusted: None})
    launchers["env"]["ASSISTANT_TEST_USERS_OWN"] = "kept"
    app, window = open_case(launch, server, launchers, "blank-https")
    engine_helpers = [environment_of(pid) for pid in children_of(app.process.pid)]
    assert any(env.get(variable) == "1" for env in engine_helpers)  # the shell did set it
    # This program names no origin: none, whatever the user had.
    assert any(env.get(trusted) == "https://no-origin.invalid" for env in engine_helpers)
    click(app, window)
    wait_until(launchers["launched"], timeout=10, what="a launcher")
    launched = [line.split("=", 1)[0] for env_file in tmp_path.glob("launched.jsonl.*.env")
                for line in env_file.read_text().splitlines()]
    assert "ASSISTANT_TEST_USERS_OWN" in launched
    assert (variable in launched) == user_set
    assert (trusted in launched) == user_set


@pytest.fixture
def elsewhere():
    """A second site on 127.0.0.1: another origin than the start page's."""
    with HttpServer() as other:
        yield other


def remote_start_page(launch, server, launchers, body):
    url = server.page("/start", f"""<!doctype html><title>remote</title>
        <style>a, iframe {{ position: fixed; inset: 0; width: 100%; height: 100%; border: 0; }}
        </style>{body}
        <script>window.onload = () => fetch("/ready", {{ method: "POST", body: "remote" }});
        </script>""")
    app = launch(env={"STARTUP_URL": url, **launchers["env"]})
    window = app.window()
    wait_until(lambda: ("/ready", "remote") in server.bodies, what="the start page")
    return app, window


@pytest.mark.parametrize("address,how", [("{elsewhere}/away?q=1#top", "click"),
                                         ("mailto:someone@example.test", "click"),
                                         ("{elsewhere}/away", "enter")],
                         ids=["other-site", "mailto", "other-site-by-key"])
def test_remote_start_page_hands_the_users_link_clicks_to_the_desktop(
        launch, server, launchers, elsewhere, address, how):
    # Remote pages may call no link-opener command; the click itself is what opens the link.
    address = address.format(elsewhere=elsewhere.origin)
    app, window = remote_start_page(launch, server, launchers,
                                    f'<a href="{address}" target="_blank">away</a>'
                                    '<script>document.querySelector("a").focus()</script>')
    if how == "click":
        app.click(window, 300, 350)
    else:
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, timeout=10)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], env=app.env,
                       check=True, timeout=10)
    record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
    assert record["name"] == "xdg-open"
    assert record["argv"] == [address]
    time.sleep(1)
    assert len(launchers["launched"]()) == 1
    assert elsewhere.requests == []  # no pop-up went there
    assert app.visible_windows() == [window]
    assert server.paths().count("/start") == 1  # the page stayed


SCRIPTED = {
    "click": 'document.querySelector("a").click()',
    "dispatch": 'document.querySelector("a").dispatchEvent('
                'new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }))',
    "window-open": 'window.open(document.querySelector("a").href)',
}


@pytest.mark.parametrize("how", sorted(SCRIPTED))
def test_remote_start_page_scripts_open_no_link(launch, server, launchers, elsewhere, how):
    app, window = remote_start_page(launch, server, launchers, f"""
        <a href="{elsewhere.origin}/away" target="_blank">away</a>
        <script>setTimeout(() => {{ {SCRIPTED[how]};
            fetch("/ready", {{ method: "POST", body: "scripted" }}); }}, 300);</script>""")
    wait_until(lambda: ("/ready", "scripted") in server.bodies, what="the script's try")
    time.sleep(1.5)
    assert launchers["launched"]() == []
    assert elsewhere.requests == []
    assert app.visible_windows() == [window]
    # The same link clicked by the user does open: nothing else kept it shut.
    app.click(window, 300, 350)
    record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
    assert record["argv"] == [elsewhere.origin + "/away"]


def test_remote_start_page_keeps_same_origin_and_framed_links_in_pop_ups(
        launch, server, launchers, elsewhere):
    # The pop-up covers its opener; it goes again so that the next click reaches the page.
    server.page("/child", "<!doctype html><title>child</title>"
                "<script>setTimeout(() => window.close(), 300)</script>")
    framed = (f'<a style="position:fixed;inset:0" href="{elsewhere.origin}/framed" '
              'target="_blank">framed</a>')
    elsewhere.page("/framed", "<!doctype html><title>framed</title>")
    app, window = remote_start_page(launch, server, launchers, f"""
        <a href="/child" target="_blank" style="height: 50%">same site</a>
        <iframe srcdoc='{framed}' style="top: 50%; height: 50%"></iframe>""")
    app.click(window, 300, 100)
    server.wait_request("/child")
    wait_until(lambda: len(app.visible_windows()) == 2, what="the same-site pop-up")
    wait_until(lambda: app.visible_windows() == [window], what="the pop-up to close")
    # A link in a frame is not the top-level document's: it opens in a pop-up as before.
    app.click(window, 20, app.geometry(window)[1] - 20)
    elsewhere.wait_request("/framed")
    wait_until(lambda: len(app.visible_windows()) == 2, what="the framed link's pop-up")
    assert launchers["launched"]() == []


def test_a_link_handed_to_the_desktop_is_the_clicks_one_window(launch, server, launchers,
                                                               elsewhere):
    # The page's own handler runs first and takes the click's one window; the link then
    # opens nothing more, on the desktop or here.
    server.page("/child", "<!doctype html><title>child</title>")
    app, window = remote_start_page(launch, server, launchers, f"""
        <a href="{elsewhere.origin}/away" target="_blank">away</a>
        <script>document.querySelector("a").onclick = () => {{
            const got = [1, 2, 3].map(() => window.open("/child", "", "width=100,height=100"));
            fetch("/report", {{ method: "POST", body: JSON.stringify(got.map(Boolean)) }});
        }};</script>""")
    app.click(window, 300, 350)
    assert server.report() == [True, False, False]
    wait_until(lambda: len(app.visible_windows()) == 2, what="the one pop-up")
    time.sleep(1.5)
    assert launchers["launched"]() == []
    assert elsewhere.requests == []
    assert len(app.visible_windows()) == 2


@pytest.mark.parametrize("button,modifier,desktop", [
    (1, "ctrl", True), (1, "shift", True), (1, "alt", False), (1, "Meta_L", False),
    (1, "super", False), (2, None, False)])
def test_remote_start_page_hands_a_new_window_link_to_the_desktop_by_button_and_key(
        launch, server, launchers, elsewhere, button, modifier, desktop):
    # Ctrl and Shift only say how to open the new window the link asks for; Alt, Super and
    # the middle button are the desktop's or the engine's own gestures, never "open this".
    app, window = remote_start_page(launch, server, launchers,
                                    f'<a href="{elsewhere.origin}/away" target="_blank">away</a>')
    click(app, window, button, modifier)
    if desktop:
        record = wait_until(launchers["launched"], timeout=10, what="a launcher")[0]
        assert record["argv"] == [elsewhere.origin + "/away"]
        return
    time.sleep(1.5)
    assert launchers["launched"]() == []


@pytest.mark.parametrize("how", ["click", "dispatch"])
def test_a_scripted_click_inside_the_users_own_click_is_the_pages_not_the_users(
        launch, server, launchers, elsewhere, how):
    # The user's click lands on a button; its handler clicks a hidden link to another site.
    # The engine counts that as the user's input, but the click on the link is the script's.
    app, window = remote_start_page(launch, server, launchers, f"""
        <a href="{elsewhere.origin}/away" target="_blank" style="display: none">away</a>
        <button style="position: fixed; inset: 0; width: 100%; height: 100%">go</button>
        <script>document.querySelector("button").onclick = () => {{
            {SCRIPTED[how]};
            fetch("/ready", {{ method: "POST", body: "scripted" }});
        }};</script>""")
    app.click(window, 300, 350)
    wait_until(lambda: ("/ready", "scripted") in server.bodies, what="the button's handler")
    # The link opens as the page's own pop-up would, and nothing reaches the desktop.
    elsewhere.wait_request("/away")
    time.sleep(1)
    assert launchers["launched"]() == []


def test_a_remote_page_in_a_pop_up_opens_its_links_to_other_sites_in_pop_ups(
        launch, server, launchers, elsewhere):
    # Only the description's windows hand links to the desktop: a pop-up is the page's own.
    server.page("/child", f"""<!doctype html><title>child</title>
        <a href="{elsewhere.origin}/away" target="_blank"
           style="position: fixed; inset: 0; width: 100%; height: 100%">away</a>
        <script>window.onload = () => fetch("/ready", {{ method: "POST", body: "child" }});
        </script>""")
    app, window = remote_start_page(launch, server, launchers,
                                    '<a href="/child" target="_blank">child</a>')
    app.click(window, 300, 350)
    wait_until(lambda: ("/ready", "child") in server.bodies, what="the pop-up's page")
    popup = wait_until(lambda: [w for w in app.visible_windows() if w != window],
                       what="the pop-up")[0]
    app.click(popup, 200, 200)
    elsewhere.wait_request("/away")
    wait_until(lambda: len(app.visible_windows()) == 3, what="the pop-up's own pop-up")
    time.sleep(1)
    assert launchers["launched"]() == []
