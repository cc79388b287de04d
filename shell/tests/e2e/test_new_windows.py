"""Windows that pages open for themselves: a sign-in pop-up and its opener, and pop-ups of
pop-ups, which share their first opener's page scripts."""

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


# Each page opens the next in a pop-up of its own when clicked; the last holds a frame of
# another origin that asks for the location.
OPENING = """<!doctype html><title>NAME</title>
<style>button { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
<button onclick="window.open('NEXT', '', 'width=300,height=300')">open</button>
<script>fetch("/report", { method: "POST", body: JSON.stringify({ shown: "NAME" }) });</script>"""


def test_a_pop_up_of_a_pop_up_runs_the_frame_guard_once(launch, server):
    other = server.origin.replace("127.0.0.1", "localhost")
    server.page("/frame", """<!doctype html><title>frame</title><script>
        navigator.geolocation.getCurrentPosition(() => {}, (error) => fetch("/report",
            { method: "POST", body: JSON.stringify({ code: error.code }) }));
        </script>""")
    server.page("/third", f"""<!doctype html><title>third</title>
        <iframe allow="geolocation" src="{other}/frame"></iframe>""")
    server.page("/second", OPENING.replace("NAME", "second").replace("NEXT", "/third"))
    start = server.page("/start", OPENING.replace("NAME", "start").replace("NEXT", "/second"))
    app = launch(args=["options", start, "console"])
    window = app.window()
    assert server.report() == {"shown": "start"}
    app.click(window, 150, 150)
    assert server.report() == {"shown": "second"}
    second = wait_until(lambda: [w for w in app.visible_windows() if w != window],
                        what="the pop-up")[0]
    app.click(second, 150, 150)
    # The frame is refused by the guard, without a question to the user.
    assert server.report() == {"code": 1}
    assert len(app.visible_windows()) == 3
    app.process.terminate()
    _, _, console = app.wait_exit()
    # A second copy of the guard would throw where the first made its replacements fast.
    assert not [line for line in console.splitlines()
                if line.startswith("user-script:") and "ERROR" in line], console
