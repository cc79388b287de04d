"""Windows that pages open for themselves: a sign-in pop-up and its opener."""

import urllib.parse

from harness import wait_until


def test_sign_in_pop_up_talks_to_its_opener_without_rights_and_closes(launch, server):
    query = urllib.parse.urlencode({"report": server.origin + "/report"})
    app = launch(args=["pages", "popup.html?" + query])
    window = app.window()
    assert server.report() == {"ready": True}
    app.click(window, 300, 300)
    got = server.report()
    assert got == {
        "own": {"ok": True, "value": "com.zelnorix.shelltest"},
        "origin": "app://localhost",
        "data": {"signedIn": True, "call": {
            "ok": False, "type": "string",
            "error": "Command plugin:app|identifier not allowed by ACL"}},
    }
    wait_until(lambda: app.visible_windows() == [window], what="the pop-up to close")
    assert app.process.poll() is None
