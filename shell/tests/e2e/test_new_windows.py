"""Windows that pages open for themselves: a sign-in pop-up and its opener."""

import subprocess
import urllib.parse

from harness import wait_until, x


def visible_windows(app):
    found = x("xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid), env=app.env)
    return found.stdout.split()


def click_middle(app, window):
    subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300", "click", "1"],
                   env=app.env, check=True, timeout=10)


def test_sign_in_pop_up_talks_to_its_opener_without_rights_and_closes(launch, server):
    query = urllib.parse.urlencode({"report": server.origin + "/report"})
    app = launch(args=["pages", "popup.html?" + query])
    window = app.window()
    assert server.report() == {"ready": True}
    click_middle(app, window)
    got = server.report()
    assert got == {
        "own": {"ok": True, "value": "com.zelnorix.shelltest"},
        "origin": "app://localhost",
        "data": {"signedIn": True, "call": {
            "ok": False, "type": "string",
            "error": "Command plugin:app|identifier not allowed by ACL"}},
    }
    wait_until(lambda: visible_windows(app) == [window], what="the pop-up to close")
    assert app.process.poll() is None
