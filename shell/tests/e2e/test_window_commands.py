"""The window, web-view and app commands a program grants by name, through the shell test
program, in an X server of their own with a window manager (openbox), since maximizing, full
screen and the like are requests to one. The checks read what X and the window manager hold."""

import json
import queue
import re

import pytest

from conftest import SHELL_TEST_APP
from harness import fails, ok, wait_until, x, x_server_with_window_manager


@pytest.fixture(scope="module")
def display():
    with x_server_with_window_manager() as name:
        yield name


class StepQueue:
    """Hands a steps page (pages/steps.js) one command at a time, under its own `next` path,
    and returns what it reported of it."""

    def __init__(self, server, path="/next"):
        self.pending = queue.Queue()
        self.server = server

        def next_step(handler):
            step = self.pending.get(timeout=60)
            handler._send(200, {"Content-Type": "application/json",
                                "Access-Control-Allow-Origin": "*"}, json.dumps(step))

        server.routes[path] = next_step
        self.page = f"steps.html?report={server.origin}/report&next={server.origin}{path}"

    def run(self, command, args=None):
        self.pending.put([command, args or {}])
        return self.server.report()

    def answer(self, command, args=None):
        return self.run(command, args)["answer"]

    def until(self, command, expected, args=None):
        """Asks again until the window manager has done what was asked."""
        return wait_until(lambda: ok(self.answer(command, args)) == expected,
                          what=f"{command} to answer {expected!r}")

    def stop(self):
        self.pending.put(None)


class Steps(StepQueue):
    """The shell test program's main window running the steps page."""

    def __init__(self, launch, server):
        super().__init__(server)
        self.app = launch(SHELL_TEST_APP, ["pages", self.page])
        self.window = self.app.window()

    def xprop(self, name):
        return self.app.xprop(self.window, name)


@pytest.fixture
def steps(launch, server):
    steps = Steps(launch, server)
    yield steps
    steps.stop()


def test_state_changes_reach_the_window_manager(steps):
    for command, query, on, off in [
        ("maximize", "is_maximized", True, None),
        ("unmaximize", "is_maximized", False, None),
        ("toggle_maximize", "is_maximized", True, None),
        ("toggle_maximize", "is_maximized", False, None),
        ("minimize", "is_minimized", True, None),
        ("unminimize", "is_minimized", False, None),
    ]:
        assert ok(steps.answer("window|" + command)) is None
        steps.until("window|" + query, on)
    for command, query, atom in [
        ("set_fullscreen", "is_fullscreen", "_NET_WM_STATE_FULLSCREEN"),
        ("set_always_on_top", "is_always_on_top", "_NET_WM_STATE_ABOVE"),
    ]:
        assert ok(steps.answer("window|" + command, {"value": True})) is None
        steps.until("window|" + query, True)
        assert atom in steps.xprop("_NET_WM_STATE")
        assert ok(steps.answer("window|" + command, {"value": False})) is None
        steps.until("window|" + query, False)
        assert atom not in steps.xprop("_NET_WM_STATE")
    assert ok(steps.answer("window|set_always_on_bottom", {"value": True})) is None
    wait_until(lambda: "_NET_WM_STATE_BELOW" in steps.xprop("_NET_WM_STATE"), what="below")
    assert ok(steps.answer("window|set_skip_taskbar", {"value": True})) is None
    wait_until(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in steps.xprop("_NET_WM_STATE"),
               what="skip task bar")
    assert ok(steps.answer("window|request_user_attention", {"value": "critical"})) is None
    wait_until(lambda: "urgency hint bit is set" in steps.xprop("WM_HINTS"),
               what="the urgency hint")
    assert ok(steps.answer("window|request_user_attention", {"value": None})) is None
    wait_until(lambda: "urgency hint bit is set" not in steps.xprop("WM_HINTS"),
               what="no urgency hint")


def test_geometry_title_and_look(steps):
    assert ok(steps.answer("window|set_size", {"width": 500, "height": 360})) is None
    steps.until("window|inner_size", {"width": 500, "height": 360})
    assert steps.app.geometry(steps.window) == (500, 360)
    assert ok(steps.answer("window|set_position", {"x": 40, "y": 30})) is None
    steps.until("window|outer_position", {"x": 40, "y": 30})
    assert ok(steps.answer("window|center")) is None
    screen = ok(steps.answer("window|current_monitor"))
    outer = ok(steps.answer("window|outer_size"))
    wait_until(lambda: abs(ok(steps.answer("window|outer_position"))["x"] -
                           (screen["size"]["width"] - outer["width"]) // 2) <= 20,
               what="a centred window")

    assert ok(steps.answer("window|set_min_size", {"width": 300, "height": 200})) is None
    assert ok(steps.answer("window|set_max_size", {"width": 900, "height": 700})) is None
    hints = steps.xprop("WM_NORMAL_HINTS")
    assert "minimum size: 300 by 200" in hints and "maximum size: 900 by 700" in hints
    assert ok(steps.answer("window|set_size_constraints", {"minWidth": 320})) is None
    hints = steps.xprop("WM_NORMAL_HINTS")
    assert "minimum size: 320 by 0" in hints and "maximum size" not in hints

    assert ok(steps.answer("window|set_title", {"value": "Renamed ✓"})) is None
    wait_until(lambda: steps.app.title(steps.window) == "Renamed ✓", what="the new title")
    assert ok(steps.answer("window|title")) == "Renamed ✓"
    for command, query in [("set_decorations", "is_decorated"), ("set_resizable", "is_resizable"),
                           ("set_closable", "is_closable"), ("set_enabled", "is_enabled")]:
        assert ok(steps.answer("window|" + command, {"value": False})) is None
        assert ok(steps.answer("window|" + query)) is False
        assert ok(steps.answer("window|" + command, {"value": True})) is None
        assert ok(steps.answer("window|" + query)) is True

    plain = steps.run("window|title")["innerWidth"]
    assert ok(steps.answer("webview|set_webview_zoom", {"value": 2})) is None
    wait_until(lambda: abs(steps.run("window|title")["innerWidth"] - plain / 2) <= 1,
               what=f"a page half as wide as {plain} pixels")


def test_hiding_showing_and_theme(steps):
    def mapped():
        return "IsViewable" in x("xwininfo", "-id", steps.window, env=steps.app.env).stdout

    for hide, show in [("window|hide", "window|show"), ("app|app_hide", "app|app_show")]:
        assert ok(steps.answer(hide)) is None
        wait_until(lambda: not mapped(), what=hide)
        assert ok(steps.answer("window|is_visible")) is False
        assert ok(steps.answer(show)) is None
        wait_until(mapped, what=show)
    assert ok(steps.answer("window|set_focus")) is None
    steps.until("window|is_focused", True)
    for theme in ["dark", "light"]:
        assert ok(steps.answer("app|set_app_theme", {"value": theme})) is None
        assert ok(steps.answer("window|theme")) == theme


def test_wrong_arguments_and_commands_this_desktop_cannot_offer(steps):
    cases = [
        ("window|set_size", {"width": "wide", "height": 10},
         "invalid args `width` for command `set_size`: invalid type: string \"wide\", "
         "expected a number"),
        ("window|set_size", {"width": 0, "height": 10},
         "invalid args `width` for command `set_size`: a window is at least one pixel wide "
         "and high"),
        ("window|set_fullscreen", {"value": "yes"}, None),
        ("window|request_user_attention", {"value": "loud"},
         "invalid args `value` for command `request_user_attention`: unknown kind \"loud\""),
        ("window|start_resize_dragging", {"value": "up"},
         "invalid args `value` for command `start_resize_dragging`: unknown edge \"up\""),
        ("window|set_background_color", {"value": [1, 2]},
         "invalid args `value` for command `set_background_color`: expected [r, g, b] or "
         "[r, g, b, a] from 0 to 255"),
        ("webview|set_webview_zoom", {"value": 0},
         "invalid args `value` for command `set_webview_zoom`: a zoom factor is above zero"),
        ("app|set_app_theme", {"value": "sepia"},
         "invalid args `value` for command `set_app_theme`: unknown theme \"sepia\""),
        ("window|set_title", {"label": "nowhere", "value": "x"},
         "no window is labelled \"nowhere\""),
        ("window|set_badge_count", {"value": 3},
         "command set_badge_count is not offered here: GTK 3 and X11 have no badge on a "
         "window or its task-bar entry"),
        ("window|set_effects", {}, "Command plugin:window|set_effects not allowed by ACL"),
    ]
    for command, args, error in cases:
        text = fails(steps.answer(command, args))
        if error is not None:
            assert text == error, command
        else:
            assert text.startswith(f"invalid args `value` for command `{command.split('|')[1]}`")


def test_closing_from_the_page_ends_the_program(steps):
    assert ok(steps.answer("window|set_background_color", {"value": [20, 40, 60]})) is None
    steps.pending.put(["window|close", {}])
    status, _, _ = steps.app.wait_exit()
    assert status == 0


def window_icon(app, window):
    """The window's icon as the window manager reads it: width, height, ARGB pixels."""
    text = app.xprop(window, "-notype", "32c", "_NET_WM_ICON")
    if "=" not in text:
        return None
    numbers = [int(n) for n in text.split("=", 1)[1].split(",")]
    width, height = numbers[0], numbers[1]
    return width, height, numbers[2:2 + width * height]


def argb(rgba):
    """Straight RGBA bytes as the ARGB cardinals X keeps icons in."""
    return [a << 24 | r << 16 | g << 8 | b for r, g, b, a in zip(*[iter(rgba)] * 4)]


def page_bytes(value):
    """A Uint8Array as JSON.stringify hands it over: {"0": byte, "1": byte, ...}."""
    return [value[str(i)] for i in range(len(value))]


def test_window_icons_reach_the_window_manager(steps):
    default = ok(steps.answer("app|default_window_icon"))
    assert ok(steps.answer("image|size", {"rid": default})) == {"width": 32, "height": 32}
    default_icon = (32, 32, argb(page_bytes(ok(steps.answer("image|rgba", {"rid": default})))))
    assert any(default_icon[2])
    assert window_icon(steps.app, steps.window) == default_icon

    red = ok(steps.answer("image|new", {"rgba": [255, 0, 0, 255] * 16, "width": 4, "height": 4}))
    assert ok(steps.answer("window|set_icon", {"value": red})) is None
    wait_until(lambda: window_icon(steps.app, steps.window) == (4, 4, [0xffff0000] * 16),
               what="the red icon")
    assert ok(steps.answer("window|set_icon", {"value": None})) is None
    wait_until(lambda: window_icon(steps.app, steps.window) == default_icon,
               what="the default icon again")

    wide = ok(steps.answer("image|new", {"rgba": [0] * 513 * 4, "width": 513, "height": 1}))
    for args, error in [
        ({"value": wide}, "a window icon can be at most 512x512 pixels, not 513x1"),
        ({"value": 99999}, "no image is open under resource id 99999"),
        ({"value": "red"}, "invalid type: string \"red\", expected a whole number from 0 to "
                           "2^53 - 1"),
    ]:
        assert fails(steps.answer("window|set_icon", args)) == (
            "invalid args `value` for command `set_icon`: " + error)
    assert window_icon(steps.app, steps.window) == default_icon


def test_clearing_browsing_data_leaves_no_cookie_or_storage(steps, server):
    """A site the program's windows show keeps a cookie and local storage, which windows that
    share the engine's store see, until the page clears the browsing data."""
    cookies = []

    def site(handler):
        cookies.append(handler.headers.get("Cookie"))
        handler._send(200, {"Content-Type": "text/html", "Set-Cookie": "crumb=1; Max-Age=3600"},
                      "<script>fetch('/report', {method: 'POST', body: JSON.stringify("
                      "{local: localStorage.getItem('kept')}), headers: {'Content-Type': "
                      "'application/json'}}); localStorage.setItem('kept', 'yes');</script>")

    server.routes["/site"] = site

    def visit(label):
        assert ok(steps.answer("window|create", {"options": {
            "label": label, "url": server.origin + "/site"}})) is None
        return server.report()["local"], cookies[-1]

    assert visit("first") == (None, None)
    assert visit("second") == ("yes", "crumb=1")
    assert ok(steps.answer("webview|clear_all_browsing_data")) is None
    assert visit("third") == (None, None)


def test_pages_make_windows_whose_pages_have_the_rights_of_their_own_label(steps, server):
    granted = StepQueue(server, "/next-granted")
    stranger = StepQueue(server, "/next-stranger")
    try:
        assert ok(steps.answer("window|create", {"options": {
            "label": "granted", "url": granted.page, "title": "Granted", "width": 300,
            "height": 200}})) is None
        found = wait_until(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Granted$",
                                     env=steps.app.env).stdout.split(), what="the new window")
        assert steps.app.geometry(found[0]) == (300, 200)
        # Its page runs with what its label is granted, not with what the window that made
        # it was granted by name.
        assert ok(granted.answer("window|title")) == "Granted"
        assert fails(granted.answer("window|set_title", {"value": "x"})) == (
            "Command plugin:window|set_title not allowed by ACL")

        assert ok(steps.answer("webview|create_webview_window", {"options": {
            "label": "stranger", "url": stranger.page}})) is None
        assert fails(stranger.answer("window|title")) == (
            "Command plugin:window|title not allowed by ACL")

        for options, error in [
            ({"label": "main"}, "a window labelled `main` already exists"),
            ({"label": "x", "url": "file:///etc/passwd"},
             "invalid args `options` for command `create`: a window shows web pages (http, "
             "https) and the program's own pages, not \"file:///etc/passwd\""),
            ({"label": "x", "url": "javascript:alert(1)"},
             "invalid args `options` for command `create`: a window shows web pages (http, "
             "https) and the program's own pages, not \"javascript:alert(1)\""),
            ({"label": "x", "parent": "nowhere"},
             "no window labelled `nowhere` to be the parent of `x`"),
        ]:
            assert fails(steps.answer("window|create", {"options": options})) == error
        assert sorted(ok(steps.answer("window|get_all_windows"))) == [
            "granted", "main", "stranger"]
    finally:
        granted.stop()
        stranger.stop()


def test_close_asks_a_page_with_unsaved_work_and_destroy_does_not(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"unsaved.html?report={server.origin}/report"])
    window = app.window()
    assert server.report() == {"ready": True}
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    app.click(window, 100, 60)
    x("xdotool", "type", "unsaved", env=app.env)
    assert server.report() == {"typed": "u"}
    app.click(window, 75, 250)
    assert server.report()["command"] == "close"
    question = wait_until(lambda: x("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    str(app.process.pid), "--name", "^Leave this page\\?$",
                                    env=app.env).stdout.split(), what="the question")[0]
    x("xdotool", "windowactivate", "--sync", question, env=app.env)
    x("xdotool", "key", "Escape", env=app.env)
    wait_until(lambda: question not in app.visible_windows(), what="the question to go")
    assert app.process.poll() is None
    app.click(window, 275, 250)
    assert app.wait_exit()[0] == 0


WINDOW_FUNCTIONS = ["resizable", "closable", "minimizable", "maximizable"]


def wm_functions(app, window):
    """What the window manager is given for `window`, by the window's function names (Motif
    functions: 1 all, else 2 resize, 8 minimize, 16 maximize, 32 close)."""
    props = app.xprop(window, "_MOTIF_WM_HINTS")
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (\S+), (\S+),", props)
    functions = int(motif.group(2), 0) if motif and int(motif.group(1), 0) & 1 else 1
    return {name: bool(functions & 1) or bool(functions & bit) for name, bit in [
        ("resizable", 2), ("closable", 32), ("minimizable", 8), ("maximizable", 16)]}


@pytest.mark.parametrize("made_by", ["the description", "a command"])
def test_each_window_function_is_kept_through_the_others_setters(steps, made_by):
    """Each of the four is set off and on again; after each step every getter answers what
    was set last, and the window manager is given just what follows (maximizing only while
    the window is resizable too)."""
    if made_by == "a command":
        made = {"minimizable": False, "closable": False}
        assert ok(steps.answer("window|create", {"options": {
            "label": "made", "title": "Made", "url": steps.server.page("/made", "made"),
            **made}})) is None
        target = {"label": "made"}
        window = wait_until(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Made$",
                                      env=steps.app.env).stdout.split(), what="the new window")[0]
    else:
        made, target, window = {}, {}, steps.window
    expected = {name: made.get(name, True) for name in WINDOW_FUNCTIONS}

    def check(step):
        answers = {name: ok(steps.answer("window|is_" + name, target))
                   for name in WINDOW_FUNCTIONS}
        assert answers == expected, step
        given = dict(expected, maximizable=expected["maximizable"] and expected["resizable"])
        wait_until(lambda: wm_functions(steps.app, window) == given,
                   what=f"the window manager to be given {given} after {step}")

    check("start")
    for name in WINDOW_FUNCTIONS:
        for value in (False, True):
            assert ok(steps.answer("window|set_" + name, {**target, "value": value})) is None
            expected[name] = value
            check(f"set_{name} {value}")
    for name, value in made.items():
        assert ok(steps.answer("window|set_" + name, {**target, "value": value})) is None
        expected[name] = value
        check(f"set_{name} {value} again")
