"""Link clicks as a user makes them, with fake desktop launchers that record how they ran."""

import json
import os
import stat
import subprocess
import time
import urllib.parse

import pytest

from conftest import PROGRAM_TEST_APP
from harness import wait_until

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


CASES = [
    # case, button, modifier, address handed to the desktop (None: nothing launched)
    ("blank-https", 1, None, "https://example.test/page?q=1#top"),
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
    ("nested-blank", 1, None, "https://example.test/nested"),
    ("shadow-blank", 1, None, "https://example.test/shadow"),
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


def test_remote_start_page_clicks_open_nothing(launch, server, launchers):
    url = server.page("/start", """<!doctype html><title>remote</title>
        <style>a { position: fixed; inset: 0; }</style>
        <a href="https://example.test/away" target="_blank">away</a>
        <script>fetch("/ready", { method: "POST", body: "remote" });</script>""")
    app = launch(env={"STARTUP_URL": url, **launchers["env"]})
    window = app.window()
    wait_until(lambda: ("/ready", "remote") in server.bodies, what="the start page")
    app.click(window, 300, 350)
    time.sleep(1.5)
    assert launchers["launched"]() == []
    assert server.paths().count("/start") == 1  # the page stayed
    assert app.process.poll() is None
