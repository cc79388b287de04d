"""Editing in a page as in a browser: undo and redo, find in page, spell-checking, files
dropped onto the page. Real keys and clicks (xdotool) under a window manager, which gives the
window the focus as a desktop does."""

import json
import os
import pathlib
import signal
import subprocess
import time

import pytest

from file_source import FileSource
from harness import close_window, wait_until, x, x_server_with_window_manager


@pytest.fixture(scope="module")
def display():
    with x_server_with_window_manager() as name:
        yield name


HERE = pathlib.Path(__file__).resolve().parent


@pytest.fixture
def accessibility(user_env):
    """The session's accessibility bus, which the program's widgets show themselves on."""
    # In a process group of its own, which its bus and the registry it starts join.
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher"], env=user_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    wait_until(lambda: "org.a11y.Bus" in x(
        "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
        "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames", env=user_env).stdout,
        what="the accessibility bus")
    yield {"NO_AT_BRIDGE": None}
    os.killpg(launcher.pid, signal.SIGTERM)
    launcher.wait(timeout=10)


def widgets_on_screen(app):
    """The program's widgets on screen, as a screen reader finds them: (role, name) to where
    each is on the screen."""
    read = subprocess.run(["/usr/bin/python3", str(HERE / "accessible_widgets.py"),
                           str(app.process.pid)], env=app.env, capture_output=True, text=True,
                          timeout=30, check=True)
    return {(w["role"], w["name"]): w["box"] for w in json.loads(read.stdout) if w["showing"]}


def shown_widgets(app):
    return set(widgets_on_screen(app))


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
    # What the menus were made of goes with them (checked under the sanitizer build).
    close_window(app.env, window, app.process)
    assert app.wait_exit()[0] == 0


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


FIND_PAGE = """<!doctype html><meta charset="utf-8"><title>article</title>
<body><p id="text">The first word, then a long way on, the second word.</p>
<script>
  // Where the found match is: the engine selects it.
  document.addEventListener("selectionchange", () => {
    const s = getSelection();
    if (s.rangeCount) fetch("/selected", {method: "POST", body: String(s.anchorOffset)});
  });
  document.addEventListener("keydown", (e) => {
    fetch("/key", {method: "POST", body: e.key});
    if (OWN_FIND && e.ctrlKey && e.key === "f") { e.preventDefault(); fetch("/own-find"); }
  });
  fetch("/shown");
</script>"""


def posted(server, path):
    return [text for p, text in server.bodies if p == path]


def test_find_in_page_counts_and_steps_through_the_matches(launch, server, accessibility):
    app = launch(env={"STARTUP_URL": server.page("/article", FIND_PAGE.replace(
        "OWN_FIND", "false")), **accessibility})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    xdotool(app, "key", "--clearmodifiers", "ctrl+f")
    wait_until(lambda: ("text", "Find in page") in shown_widgets(app), what="the find bar")
    xdotool(app, "type", "--delay", "30", "WORD")
    wait_until(lambda: ("label", "2 matches") in shown_widgets(app), what="two matches counted")
    first, second = "The first ".__len__(), "The first word, then a long way on, the second ".__len__()
    wait_until(lambda: posted(server, "/selected")[-1:] == [str(first)], what="the first match")
    for keys, at in [("Return", second), ("shift+Return", first), ("F3", second),
                     ("shift+F3", first)]:
        xdotool(app, "key", "--clearmodifiers", keys)
        wait_until(lambda: posted(server, "/selected")[-1:] == [str(at)],
                   what=f"{keys} to select the match at {at}")
    xdotool(app, "type", "x")
    wait_until(lambda: ("label", "No matches") in shown_widgets(app), what="no matches")
    # Escape closes the bar, and the keys go to the page again.
    xdotool(app, "key", "Escape")
    wait_until(lambda: ("text", "Find in page") not in shown_widgets(app),
               what="the bar to close")
    xdotool(app, "key", "q")
    wait_until(lambda: "q" in posted(server, "/key"), what="the page to hear a key")


def test_a_page_with_its_own_find_keeps_ctrl_f(launch, server, accessibility):
    app = launch(env={"STARTUP_URL": server.page("/article", FIND_PAGE.replace(
        "OWN_FIND", "true")), **accessibility})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    xdotool(app, "key", "--clearmodifiers", "ctrl+f")
    server.wait_request("/own-find")
    time.sleep(1)
    assert ("text", "Find in page") not in shown_widgets(app)
    assert ("frame", "Zelnor IT Assistant") in shown_widgets(app)  # the tree is read at all


SPELLING_PAGE = """<!doctype html><meta charset="utf-8"><title>ticket</title>
<body style="margin:0">
<textarea id="checked" style="position:absolute;left:20px;top:20px;width:400px;height:60px;
  font:20px monospace"></textarea>
<textarea id="unchecked" spellcheck="false" style="position:absolute;left:20px;top:120px;
  width:400px;height:60px;font:20px monospace"></textarea>
<script>
  for (const field of [checked, unchecked]) {
    field.addEventListener("input", () => fetch("/values", {method: "POST",
      body: JSON.stringify({checked: checked.value, unchecked: unchecked.value})}));
  }
  fetch("/shown");
</script>"""


def test_a_misspelled_word_gets_corrections_where_the_page_allows_checking(launch, server,
                                                                          accessibility):
    # The user's locale is English, and the English dictionary the packages recommend is
    # installed.
    app = launch(env={"STARTUP_URL": server.page("/ticket", SPELLING_PAGE),
                      "LANG": "en_US.UTF-8", **accessibility})
    window = app.window()
    server.wait_request("/shown")
    focused(app, window)
    for field, top in [("unchecked", 140), ("checked", 40)]:
        xdotool(app, "mousemove", "--window", window, "40", str(top), "click", "1")
        xdotool(app, "type", "--delay", "30", "wrod ")
        wait_values(server, **{field: "wrod "})
    xdotool(app, "mousemove", "--window", window, "40", "140", "click", "3")
    menu = wait_until(lambda: widgets_on_screen(app).get(("menu item", "Cut")) and
                      widgets_on_screen(app), what="the context menu")
    assert ("menu item", "word") not in menu  # spellcheck="false"
    xdotool(app, "key", "Escape")
    wait_until(lambda: ("menu item", "Cut") not in shown_widgets(app), what="the menu to close")

    xdotool(app, "mousemove", "--window", window, "40", "40", "click", "3")
    x_, y, width, height = wait_until(lambda: widgets_on_screen(app).get(("menu item", "word")),
                                      what="the correction offered")
    xdotool(app, "mousemove", str(x_ + width // 2), str(y + height // 2), "click", "1")
    wait_values(server, checked="word ", unchecked="wrod ")


UPLOAD_PAGE = """<!doctype html><meta charset="utf-8"><title>upload</title>
<body style="margin:0;height:100vh">
<input type="file" id="box" style="position:absolute;left:20px;top:20px;width:200px;height:100px">
<div id="zone" style="position:absolute;left:20px;top:200px;width:200px;height:100px">
  drop files here</div>
<p style="position:absolute;left:20px;top:400px">plain text</p>
<script>
  box.addEventListener("change", () => fetch("/box", {method: "POST",
    body: JSON.stringify([...box.files].map((f) => [f.name, f.size]))}));
  zone.addEventListener("dragover", (e) => e.preventDefault());
  zone.addEventListener("drop", (e) => { e.preventDefault(); fetch("/zone", {method: "POST"}); });
  fetch("/shown");
</script>"""


def client_origin(app, window):
    info = x("xwininfo", "-id", window, env=app.env).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


@pytest.mark.parametrize("at,taken,reached", [
    ((60, 60), True, "/box"),     # a file input: the engine gives it the file
    ((60, 240), True, "/zone"),   # a drop zone that cancels dragover gets its drop
    ((60, 410), False, None),     # nothing there takes files: the source hears so
])
def test_a_file_dropped_on_a_page_reaches_it_or_is_refused(launch, server, tmp_path, at, taken,
                                                            reached):
    # The start-up page is remote and may not listen to the shell's file-drop events.
    dropped = tmp_path / "report.pdf"
    dropped.write_bytes(b"%" * 1234)
    app = launch(env={"STARTUP_URL": server.page("/upload", UPLOAD_PAGE)})
    window = app.window()
    server.wait_request("/shown")
    xdotool(app, "windowmove", "--sync", window, "100", "100")
    source = FileSource(app, dropped)
    try:
        left, top = client_origin(app, window)
        assert source.drag_to(left + at[0], top + at[1]) == taken
    finally:
        source.close()
    if reached == "/box":
        wait_until(lambda: posted(server, "/box") == ['[["report.pdf",1234]]'],
                   what="the file input to list the file")
    elif reached:
        server.wait_request(reached)
    time.sleep(0.5)
    assert not ({"/box", "/zone"} - {reached}) & set(server.paths())
    assert server.paths().count("/upload") == 1  # the page is still the one shown
