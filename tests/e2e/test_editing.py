"""Editing in a page as in a browser: undo and redo, find in page, spell-checking, files
dropped onto the page. Real keys and clicks (xdotool) under a window manager, which gives the
window the focus as a desktop does."""

import json
import subprocess
import time

import pytest

from harness import wait_until, x, x_server_with_window_manager


@pytest.fixture(scope="module")
def display():
    with x_server_with_window_manager() as name:
        yield name


def xdotool(app, *args):
    subprocess.run(["xdotool", *args], env=app.env, check=True, timeout=20, capture_output=True)


def focused(app, window):
    xdotool(app, "windowactivate", "--sync", window)
    xdotool(app, "windowfocus", "--sync", window)


FIELDS_PAGE = """<!doctype html><meta charset="utf-8"><title>fields</title>
<body style="margin:0">
<input id="line" style="position:absolute;left:20px;top:20px;width:300px;height:30px">
<textarea id="text" style="position:absolute;left:20px;top:80px;width:300px;height:100px">
</textarea>
<script>
  document.getElementById("text").value = "";
  const values = () => ({line: line.value, text: text.value});
  for (const field of [line, text]) {
    field.addEventListener("input", () => fetch("/values", {method: "POST",
      body: JSON.stringify(values())}));
  }
  fetch("/shown");
</script>"""


def last_values(server):
    posted = [text for path, text in server.bodies if path == "/values"]
    return json.loads(posted[-1]) if posted else None


def wait_values(server, **expected):
    return wait_until(lambda: (last_values(server) or {}) | expected == last_values(server),
                      timeout=10, what=f"the fields to read {expected}")


@pytest.mark.parametrize("field,at", [("line", (40, 35)), ("text", (40, 100))])
def test_undo_and_redo_step_through_two_bursts_of_typing(launch, server, field, at):
    app = launch(env={"STARTUP_URL": server.page("/fields", FIELDS_PAGE)})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    xdotool(app, "mousemove", "--window", window, *map(str, at), "click", "1")
    xdotool(app, "type", "--delay", "30", "hello")
    wait_values(server, **{field: "hello"})
    # Moving the caret ends a burst of typing: the next one is an undo step of its own.
    xdotool(app, "key", "Left", "Right")
    xdotool(app, "type", "--delay", "30", " world")
    wait_values(server, **{field: "hello world"})
    for keys, value in [("ctrl+z", "hello"), ("ctrl+z", ""), ("ctrl+shift+z", "hello"),
                        ("ctrl+y", "hello world")]:
        xdotool(app, "key", "--clearmodifiers", keys)
        wait_values(server, **{field: value})


def menu_choice(app, window, at, *keys):
    """Opens the context menu at `at` and picks an item with the keyboard."""
    xdotool(app, "mousemove", "--window", window, *map(str, at), "click", "3")
    xdotool(app, "sleep", "0.5", "key", *keys)


def test_the_context_menu_of_a_field_offers_undo_and_redo_where_they_apply(launch, server):
    app = launch(env={"STARTUP_URL": server.page("/fields", FIELDS_PAGE)})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    xdotool(app, "mousemove", "--window", window, "40", "35", "click", "1")
    xdotool(app, "type", "--delay", "30", "hello")
    wait_values(server, line="hello")
    # The keyboard reaches only the items that apply: Undo first, then, with nothing left to
    # undo, Redo.
    menu_choice(app, window, (40, 35), "Down", "Return")
    wait_values(server, line="")
    menu_choice(app, window, (40, 35), "Down", "Return")
    wait_values(server, line="hello")


def test_a_page_with_its_own_undo_keeps_the_keys(launch, server):
    page = FIELDS_PAGE.replace('fetch("/shown");', """
      document.addEventListener("keydown", (e) => {
        if (e.ctrlKey && e.key === "z") { e.preventDefault(); fetch("/own-undo"); }
      });
      fetch("/shown");""")
    app = launch(env={"STARTUP_URL": server.page("/fields", page)})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    xdotool(app, "mousemove", "--window", window, "40", "35", "click", "1")
    xdotool(app, "type", "--delay", "30", "hello")
    wait_values(server, line="hello")
    xdotool(app, "key", "--clearmodifiers", "ctrl+z")
    server.wait_request("/own-undo")
    xdotool(app, "type", "!")
    assert wait_values(server, line="hello!")
