"""A start-up page behind HTTP authentication: the engine's sign-in is shown at once, waited
for, and what the server sent is shown when it is cancelled. Screenshots are taken without
compositing (the harness sets WEBKIT_DISABLE_COMPOSITING_MODE=1), and the first test's also
with it."""

import base64
import pathlib
import subprocess
import time

import pytest

from conftest import PROGRAM_TEST_APP
from harness import Picture, wait_until

PASSWORD = "pw-4Kq9zR"
GRANTED = "Basic " + base64.b64encode(f"ada:{PASSWORD}".encode()).decode()


def behind_sign_in(server, refusal="<p>you may not come in</p>"):
    """Serves /start only to ada with the password; everyone else gets a 401 and `refusal`."""
    def answer(handler):
        if handler.headers.get("Authorization") == GRANTED:
            handler._send(200, {"Content-Type": "text/html"}, "<p>the intranet</p>")
        else:
            handler._send(401, {"Content-Type": "text/html",
                                "WWW-Authenticate": 'Basic realm="Intranet"'}, refusal)
    server.routes["/start"] = answer
    return server.origin + "/start"


def keys(app, window, *steps):
    """Types text, or presses keys given as ("key", NAME), into the prompt's user name, which
    is clicked first as a user would."""
    width, height = app.geometry(window)
    app.click(window, width // 2 + 35, height // 2 - 16)
    for step in steps:
        argv = ["xdotool", "key", step[1]] if isinstance(step, tuple) else ["xdotool", "type", step]
        subprocess.run(argv, env=app.env, check=True, timeout=10)


def prompt_on_screen(app, window, path):
    """The engine's sign-in: a light box across the middle, where the loading page has only
    its ring on mid grey."""
    picture = Picture(app.screenshot(window, path))
    middle, top = picture.width // 2, picture.height // 2 - 100
    return all(min(picture.pixel(x, y)) >= 235
               for x, y in [(middle - 140, top), (middle + 140, top), (middle, top + 180)])


def starts(server):
    return [headers for _, path, headers in server.requests if path == "/start"]


@pytest.mark.parametrize("compositing", ["not composited", "composited"])
def test_the_sign_in_is_shown_at_once_and_lets_the_page_in(launch, server, tmp_path,
                                                           compositing):
    env = {"STARTUP_URL": behind_sign_in(server)}
    if compositing == "composited":
        env.update(WEBKIT_DISABLE_COMPOSITING_MODE=None, WEBKIT_FORCE_COMPOSITING_MODE="1")
    app = launch(env=env)
    window = app.window()
    server.wait_request("/start")
    wait_until(lambda: prompt_on_screen(app, window, tmp_path / "prompt.png"), timeout=5,
               interval=0.2, what="the sign-in instead of the ring")
    keys(app, window, "ada", ("key", "Tab"), PASSWORD, ("key", "Return"))
    wait_until(lambda: "the intranet" in app.page_text(window), what="the page")
    assert [h.get("Authorization") for h in starts(server)] == [None, GRANTED]


@pytest.mark.parametrize("cancel", ["Escape", "the Cancel button"])
@pytest.mark.parametrize("refusal, shown", [
    ("<p>you may not come in</p>", "you may not come in"),
    ("", "Sign-in was cancelled"),
])
def test_cancelling_the_sign_in_shows_what_the_server_sent(launch, server, tmp_path, refusal,
                                                           shown, cancel):
    app = launch(env={"STARTUP_URL": behind_sign_in(server, refusal)})
    window = app.window()
    wait_until(lambda: prompt_on_screen(app, window, tmp_path / "prompt.png"), timeout=10,
               interval=0.2, what="the sign-in")
    if cancel == "Escape":
        keys(app, window, ("key", "Escape"))
    else:
        width, height = app.geometry(window)
        app.click(window, width // 2 - 77, height // 2 + 112)
    text = wait_until(lambda: (lambda t: t if shown in t else None)(app.page_text(window)),
                      what=shown)
    assert len(starts(server)) == 1  # the refusal as the server sent it, not asked again
    if refusal:
        return
    assert "Retry" in text and server.origin + "/start" in text
    # Retry asks the server again, and so the user again.
    subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True, timeout=10)
    wait_until(lambda: len(starts(server)) == 2, what="the retried request")
    wait_until(lambda: prompt_on_screen(app, window, tmp_path / "again.png"), timeout=10,
               interval=0.2, what="the sign-in again")


def test_no_time_out_counts_while_the_sign_in_waits(launch, server, tmp_path):
    # A load without an answer fails after 2 s in this program; the sign-in waits past that.
    app = launch(PROGRAM_TEST_APP, ["pages", "index.html", behind_sign_in(server), "2"])
    window = app.window()
    wait_until(lambda: prompt_on_screen(app, window, tmp_path / "prompt.png"), timeout=10,
               interval=0.2, what="the sign-in")
    # Keys typed the moment the prompt appears may miss it: typed until the user name holds
    # them (copied out of the field as a user selecting it all would).
    def typed():
        keys(app, window, ("key", "ctrl+a"), "ada")
        return app.page_text(window).strip() == "ada"
    wait_until(typed, timeout=10, interval=0.5, what="the user name typed")
    time.sleep(5)
    assert prompt_on_screen(app, window, tmp_path / "later.png")
    assert app.page_text(window).strip() == "ada"
    # The prompt was neither replaced nor asked again.
    keys(app, window, ("key", "End"), ("key", "Tab"), PASSWORD, ("key", "Return"))
    wait_until(lambda: "the intranet" in app.page_text(window), what="the page")
    assert [h.get("Authorization") for h in starts(server)] == [None, GRANTED]


def remember_ticked(app, window, path):
    """The prompt's "Remember password" box is ticked: filled with the theme's blue."""
    picture = Picture(app.screenshot(window, path))
    left, top = picture.width // 2 - 63, picture.height // 2 + 52
    return any((lambda r, g, b: b > 180 and r < 120)(*picture.pixel(x, y))
               for x in range(left + 2, left + 12) for y in range(top + 2, top + 12))


def test_a_remembered_password_without_a_secret_store_is_kept_nowhere(launch, server, tmp_path,
                                                                      home):
    # The test's session bus has no org.freedesktop.secrets.
    address = behind_sign_in(server)
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    wait_until(lambda: prompt_on_screen(app, window, tmp_path / "prompt.png"), timeout=10,
               interval=0.2, what="the sign-in")
    keys(app, window, "ada", ("key", "Tab"), PASSWORD, ("key", "Tab"), ("key", "space"))
    wait_until(lambda: remember_ticked(app, window, tmp_path / "ticked.png"), timeout=5,
               interval=0.2, what="Remember password ticked")
    subprocess.run(["xdotool", "key", "shift+Tab", "Return"], env=app.env, check=True, timeout=10)
    wait_until(lambda: "the intranet" in app.page_text(window), what="the page")
    app.stop()
    assert app.process.returncode == 0
    written = [path for path in pathlib.Path(home).rglob("*")
               if path.is_file() and PASSWORD.encode() in path.read_bytes()]
    assert written == []
    # Nothing kept it, so the next start asks again, with nothing filled in.
    again = launch(env={"STARTUP_URL": address})
    window = again.window()
    wait_until(lambda: prompt_on_screen(again, window, tmp_path / "again.png"), timeout=10,
               interval=0.2, what="the sign-in again")
    assert again.page_text(window).strip() == ""
    assert [h.get("Authorization") for h in starts(server)] == [None, GRANTED, None]
