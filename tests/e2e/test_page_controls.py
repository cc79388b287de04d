"""What a user does around a page: the usual keys, the context menu."""

import subprocess
import time

import pytest

from harness import wait_until
from test_failures import FORM_PAGE, question_windows, shown_text, switchable  # noqa: F401


def keys(app, window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, timeout=10,
                   capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], env=app.env, check=True,
                   timeout=10)


def requests_for(server, path):
    return [headers for _, p, headers in server.requests if p == path]


@pytest.mark.parametrize("key,bypass", [("F5", False), ("ctrl+r", False), ("ctrl+shift+r", True)])
def test_reload_keys_ask_the_server_again(launch, server, key, bypass):
    # A server's own trouble page is the one a user reloads most.
    server.routes["/start"] = (500, {"Content-Type": "text/html", "Cache-Control": "max-age=600"},
                               "<!doctype html><p>the server's own trouble page</p>"
                               "<script>fetch('/shown')</script>")
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = app.window()
    server.wait_request("/shown")
    keys(app, window, key)
    wait_until(lambda: len(requests_for(server, "/start")) == 2, timeout=10,
               what="the page asked for again")
    again = requests_for(server, "/start")[1]
    assert ("no-cache" in again.get("Cache-Control", "") + again.get("Pragma", "")) == bypass


def test_context_menu_offers_no_way_back_to_the_loading_page(launch, server):
    # Going back to the built-in loading page is refused once a page from elsewhere replaced
    # it, so Back is not offered: the first item the keyboard reaches is Reload.
    url = server.page("/start", "<!doctype html><p>remote</p><script>fetch('/shown')</script>")
    app = launch(env={"STARTUP_URL": url})
    window = app.window()
    server.wait_request("/shown")
    subprocess.run(["xdotool", "mousemove", "--window", window, "100", "100", "click", "3"],
                   env=app.env, check=True, timeout=10)
    subprocess.run(["xdotool", "sleep", "0.5", "key", "Down", "Return"], env=app.env, check=True,
                   timeout=10)
    wait_until(lambda: len(requests_for(server, "/start")) == 2, timeout=10,
               what="the page asked for again")


def test_reload_key_on_the_error_page_tries_again_at_once(launch, switchable):
    app = launch(env={"STARTUP_URL": switchable.origin + "/start"})
    window = app.window()
    shown_text(app, window, "could not be loaded", "Trying again on its own")
    # By the fourth try the next one on its own is at least 4 s away.
    wait_until(lambda: len(switchable.requests) >= 4, timeout=30, what="four tries")
    switchable.answering = True
    tried = len(switchable.requests)
    keys(app, window, "F5")
    wait_until(lambda: len(switchable.requests) > tried, timeout=1, what="the retried request")
    shown_text(app, window, "the start-up page")


def test_reload_key_on_a_forms_answer_asks_before_sending_it_again(launch, switchable):
    switchable.pages = {"/form": FORM_PAGE}
    switchable.answering = True
    app = launch(env={"STARTUP_URL": switchable.origin + "/form"})
    window = app.window()
    shown_text(app, window, "the form's answer")
    posts = lambda: [r for r in switchable.requests if r[1] == "/submit"]

    keys(app, window, "F5")
    question = wait_until(lambda: question_windows(app), what="the question")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", question, "key", "Escape"],
                   env=app.env, check=True, timeout=10)
    wait_until(lambda: not question_windows(app), what="the question to go")
    time.sleep(1)
    assert len(posts()) == 1

    keys(app, window, "ctrl+r")
    question = wait_until(lambda: question_windows(app), what="the question")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", question, "key", "alt+s"],
                   env=app.env, check=True, timeout=10)
    wait_until(lambda: len(posts()) == 2, timeout=10, what="the form sent again")
    assert posts() == [("POST", "/submit", "note=hello+world")] * 2
