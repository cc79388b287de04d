"""A page's request for the user's location, answered in the dialog with key presses as a user
would, kept per origin across a restart when the user asks for that, and refused without a
question for a frame of another origin."""

import json
import os
import pathlib
import signal
import stat
import subprocess

import pytest

from harness import CLIPBOARD_TEXT, wait_until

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
    # The title is short; the whole question is in the dialog, where it wraps.
    assert title == "Share your location?"
    assert first.dialog_of(dialog) == {"transient_for": main, "dialog": True, "modal": True,
                                       "minimise": False, "maximise": False}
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


READING_PAGE = """<!doctype html><title>reading</title>
<style>html, body { margin: 0; height: 100%; }</style>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
window.addEventListener("load", () => report({ ready: true }));
document.onclick = () => navigator.clipboard.readText().then(
    (text) => report({ text }), (error) => report({ error: error.name }));
</script>"""


@pytest.fixture
def copied_elsewhere(user_env):
    """Puts text on the clipboard as another program would, offering it under the names given."""
    started = []

    def copy(text, targets):
        owner = subprocess.Popen(
            ["/usr/bin/python3", str(pathlib.Path(__file__).parent / "clipboard_owner.py"), text,
             ",".join(targets)], env=user_env, stdout=subprocess.PIPE, text=True)
        started.append(owner)
        assert owner.stdout.readline().strip() == "ready"
        return owner

    yield copy
    for owner in started:
        owner.terminate()
        owner.wait(timeout=10)


@pytest.mark.parametrize("targets", [["UTF8_STRING", "STRING"], ["UTF8_STRING", "text/plain"]],
                         ids=["x-names-only", "with-text-plain"])
def test_clipboard_reading_gives_the_copied_text_once_allowed(launch, server, copied_elsewhere,
                                                              targets):
    app = launch(env={"STARTUP_URL": server.page("/start", READING_PAGE)})
    main = app.window()
    assert server.report() == {"ready": True}
    copied_elsewhere("copied in a terminal ✓", targets)
    # Denied once, not remembered: the next read asks again.
    app.click(main, 300, 300)
    dialog, title = question(app, main)
    assert title == "Read your clipboard?"
    answer(app, dialog, ["Escape"])
    assert server.report() == {"error": "NotAllowedError"}
    wait_until(lambda: app.visible_windows() == [main], what="the dialog to close")
    app.click(main, 300, 300)
    dialog, _ = question(app, main)
    answer(app, dialog, ["alt+r", "alt+a"])
    assert server.report() == {"text": "copied in a terminal ✓"}
    # Allowed for good: a new copy is read at once, with no question.
    copied_elsewhere("copied again", targets)
    app.click(main, 300, 300)
    assert server.report() == {"text": "copied again"}
    assert app.visible_windows() == [main]
    # Other programs still paste the same text.
    assert read_other_program_paste(app.env) == "copied again"


def test_clipboard_of_rich_contents_stays_with_its_program(launch, server, copied_elsewhere):
    app = launch(env={"STARTUP_URL": server.page("/start", READING_PAGE)})
    main = app.window()
    assert server.report() == {"ready": True}
    owner = copied_elsewhere("<b>rich</b>", ["text/html", "UTF8_STRING"])
    app.click(main, 300, 300)
    dialog, _ = question(app, main)
    answer(app, dialog, ["alt+a"])
    assert "text" in server.report()
    assert owner.poll() is None, "the copying program lost the clipboard"


@pytest.fixture
def clipboard_keeper(user_env):
    """The desktop's clipboard keeper, as desktops run one."""
    keeper = subprocess.Popen(
        ["/usr/bin/python3", str(pathlib.Path(__file__).parent / "clipboard_keeper.py")],
        env=user_env, stdout=subprocess.PIPE, text=True)
    assert keeper.stdout.readline().strip() == "ready"
    yield keeper
    keeper.terminate()
    keeper.wait(timeout=10)


def xclip_paste(env):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=env,
                          capture_output=True, text=True, timeout=20).stdout


def test_a_terminals_copy_read_by_a_page_outlives_the_program(launch, server, clipboard_keeper):
    app = launch(env={"STARTUP_URL": server.page("/start", READING_PAGE)})
    main = app.window()
    assert server.report() == {"ready": True}
    copied = "copied in a terminal ✓"
    terminal = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                                env=app.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    terminal.stdin.write(copied.encode())
    terminal.stdin.close()
    try:
        wait_until(lambda: xclip_paste(app.env) == copied, what="the terminal's copy")
        app.click(main, 300, 300)
        dialog, _ = question(app, main)
        answer(app, dialog, ["alt+a"])
        assert server.report() == {"text": copied}
        assert xclip_paste(app.env) == copied
        app.process.send_signal(signal.SIGTERM)
        assert app.wait_exit()[0] == 0
        assert xclip_paste(app.env) == copied
    finally:
        if terminal.poll() is None:
            terminal.terminate()
        terminal.wait(timeout=10)


def read_other_program_paste(env):
    return subprocess.run(["/usr/bin/python3", "-c", CLIPBOARD_TEXT], env=env,
                          capture_output=True, text=True, timeout=20).stdout.rstrip("\n")
