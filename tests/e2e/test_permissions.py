"""A page's request for the user's location, answered in the dialog with key presses as a user
would, kept per origin across a restart when the user asks for that, and refused without a
question for a frame of another origin."""

import json
import os
import stat
import subprocess

import pytest

from harness import wait_until

# The stand-in desktop has no location service: a granted request fails for want of a
# position (code 2, or 3 on the timeout), a refused one with code 1.
ASKING_PAGE = """<!doctype html><title>asking</title>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
(async () => {
    const state = (await navigator.permissions.query({ name: "geolocation" })).state;
    navigator.geolocation.getCurrentPosition(
        () => report({ state, code: 0 }),
        (error) => report({ state, code: error.code }),
        { timeout: 3000 });
})();
</script>"""

FRAME_HOST = """<!doctype html><title>host</title>
<iframe allow="geolocation; camera; microphone" src="FRAME"></iframe>"""

DENIED = 1
# The engine tells pages a refusal as "prompt", so that they cannot tell the user said no.
PROMPT = "prompt"


def question(app, main):
    """The dialog's window and its title, once it shows."""
    dialog = wait_until(lambda: next((w for w in app.visible_windows() if w != main), None),
                        what="the permission dialog")
    return dialog, app.title(dialog)


def answer(app, dialog, keys):
    # With no window manager under Xvfb, the test gives the new dialog the focus as one would.
    subprocess.run(["xdotool", "windowfocus", "--sync", dialog], env=app.env, check=True,
                   capture_output=True, timeout=20)
    subprocess.run(["xdotool", "key", "--delay", "100", *keys], env=app.env, check=True,
                   capture_output=True, timeout=20)


@pytest.mark.parametrize("keys, first_code, kept", [
    (["alt+r", "alt+a"], "granted", "granted"),
    (["alt+r", "alt+d"], "denied", "denied"),
    (["alt+a"], "granted", None),  # not remembered: the next start asks again
], ids=["allow-remembered", "deny-remembered", "allow-once"])
def test_location_request_is_asked_and_the_answer_kept(launch, server, home, keys, first_code,
                                                        kept):
    start = server.page("/start", ASKING_PAGE)
    first = launch(env={"STARTUP_URL": start})
    main = first.window()
    dialog, title = question(first, main)
    assert title == f"{server.origin} wants to know your location"
    answer(first, dialog, keys)
    got = server.report()
    assert got["state"] == "prompt"
    assert (got["code"] != DENIED) == (first_code == "granted"), got
    first.stop()

    kept_file = home / "data" / "com.zelnorix.assistant" / "permissions.json"
    if kept:
        assert json.loads(kept_file.read_text()) == {
            "origins": {server.origin: {"geolocation": "allow" if kept == "granted" else "deny"}}}
        assert stat.S_IMODE(os.stat(kept_file).st_mode) == 0o600
    else:
        assert not kept_file.exists()

    second = launch(env={"STARTUP_URL": start})
    main = second.window()
    if kept:
        got = server.report()
        assert got["state"] == kept or (kept, got["state"]) == ("denied", PROMPT), got
        assert (got["code"] != DENIED) == (kept == "granted"), got
        assert second.visible_windows() == [main], "a kept answer asks nothing"
    else:
        dialog, _ = question(second, main)
        answer(second, dialog, ["Escape"])  # closing the dialog denies
        assert server.report() == {"state": "prompt", "code": DENIED}


def test_frame_of_another_origin_is_refused_without_a_dialog(launch, server):
    other = server.origin.replace("127.0.0.1", "localhost")
    server.page("/frame", ASKING_PAGE)
    app = launch(env={"STARTUP_URL": server.page(
        "/start", FRAME_HOST.replace("FRAME", other + "/frame"))})
    main = app.window()
    # The page let its frame use the location; still the frame is a stranger to the user.
    got = server.report()
    assert got["code"] == DENIED and got["state"] in ("denied", PROMPT), got
    assert app.visible_windows() == [main]
