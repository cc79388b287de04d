"""A start-up page behind HTTP authentication: the sign-in dialog is shown at once, waited
for, and what the server sent is shown when it is cancelled. Screenshots are taken without
compositing (the harness sets WEBKIT_DISABLE_COMPOSITING_MODE=1), and the first test runs
also with it."""

import base64
import pathlib
import subprocess
import time

import pytest

from conftest import PROGRAM_TEST_APP
from harness import Picture, wait_until
from sign_in_dialog import copied, press, sign_in_dialog, words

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


def field_text(app, dialog):
    """What the field with the focus holds, as a user selecting all of it would copy it."""
    press(app, dialog, ("key", "ctrl+a"), ("key", "ctrl+c"))
    return copied(app)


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
    dialog, title = sign_in_dialog(app, window, timeout=5)
    assert title == "Sign in"
    assert app.dialog_of(dialog) == {"transient_for": window, "dialog": True, "modal": True,
                                     "minimise": False, "maximise": False}
    assert words(app, dialog) == (f"127.0.0.1:{server.port} asks you to sign in",
                                  f"127.0.0.1:{server.port} says: “Intranet”")
    press(app, dialog, "ada", ("key", "Tab"), PASSWORD, ("key", "Return"))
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
    dialog, _ = sign_in_dialog(app, window)
    if cancel == "Escape":
        press(app, dialog, ("key", "Escape"))
    else:
        width, height = app.geometry(dialog)
        app.click(dialog, width // 4, height - 12)
    wait_until(lambda: app.visible_windows() == [window], what="the dialog to go")
    text = wait_until(lambda: (lambda t: t if shown in t else None)(app.page_text(window)),
                      what=shown)
    assert len(starts(server)) == 1  # the refusal as the server sent it, not asked again
    if refusal:
        return
    assert "Retry" in text and server.origin + "/start" in text
    # Retry asks the server again, and so the user again.
    subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True, timeout=10)
    wait_until(lambda: len(starts(server)) == 2, what="the retried request")
    sign_in_dialog(app, window)


def test_no_time_out_counts_while_the_sign_in_waits(launch, server, tmp_path):
    # A load without an answer fails after 2 s in this program; the sign-in waits past that.
    app = launch(PROGRAM_TEST_APP, ["pages", "index.html", behind_sign_in(server), "2"])
    window = app.window()
    dialog, _ = sign_in_dialog(app, window)
    press(app, dialog, "ada")
    time.sleep(5)
    # The prompt was neither replaced nor asked again.
    assert app.visible_windows() == [window, dialog] or app.visible_windows() == [dialog, window]
    assert field_text(app, dialog) == "ada"
    press(app, dialog, ("key", "End"), ("key", "Tab"), PASSWORD, ("key", "Return"))
    wait_until(lambda: "the intranet" in app.page_text(window), what="the page")
    assert [h.get("Authorization") for h in starts(server)] == [None, GRANTED]


def remember_ticked(app, dialog, path):
    """The dialog's "Remember password" box is ticked: a square filled with the theme's blue
    (the focused field's frame is blue too, but only a line)."""
    picture = Picture(app.screenshot(dialog, path))
    blue = lambda x, y: (lambda r, g, b: b > 180 and r < 120)(*picture.pixel(x, y))
    return any(all(blue(x + dx, y + dy) for dx in range(3) for dy in range(3))
               for x in range(0, picture.width - 3) for y in range(0, picture.height - 3))


def test_a_remembered_password_without_a_secret_store_is_kept_nowhere(launch, server, tmp_path,
                                                                      home):
    # The test's session bus has no org.freedesktop.secrets.
    address = behind_sign_in(server)
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    dialog, _ = sign_in_dialog(app, window)
    assert not remember_ticked(app, dialog, tmp_path / "unticked.png")
    press(app, dialog, "ada", ("key", "Tab"), PASSWORD, ("key", "alt+r"))
    wait_until(lambda: remember_ticked(app, dialog, tmp_path / "ticked.png"), timeout=5,
               interval=0.2, what="Remember password ticked")
    press(app, dialog, ("key", "alt+s"))
    wait_until(lambda: "the intranet" in app.page_text(window), what="the page")
    app.stop()
    assert app.process.returncode == 0
    written = [path for path in pathlib.Path(home).rglob("*")
               if path.is_file() and PASSWORD.encode() in path.read_bytes()]
    assert written == []
    # Nothing kept it, so the next start asks again, with nothing filled in.
    again = launch(env={"STARTUP_URL": address})
    window = again.window()
    dialog, _ = sign_in_dialog(again, window)
    assert field_text(again, dialog) == ""
    assert [h.get("Authorization") for h in starts(server)] == [None, GRANTED, None]
