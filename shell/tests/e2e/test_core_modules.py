"""The shell's core modules as a built-in page meets them: window, web view, path, app, image,
resources and the event bus, checked against what is known from outside."""

import select
import struct
import time
import urllib.parse
import zlib

import pytest
from Xlib import X, display, protocol

from conftest import SHELL_TEST_APP
from file_source import FileSource
from harness import (App, HttpServer, close_window, desktop_environment, fails, ok, session_bus,
                     wait_until, x)


def write_png(path, width, height, rgba):
    """A plain RGBA PNG, written by hand so the test depends on no imaging library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return path


def open_page(launch, server, page, query="", env=None):
    app = launch(SHELL_TEST_APP, ["pages", f"{page}?report={server.origin}/report{query}"],
                 env=env)
    return app, server.report()


@pytest.fixture(scope="class")
def queried(display, tmp_path_factory):
    """One run of the queries page, which the tests of a class only read; it ends with the
    class, before other tests look for windows."""
    tmp_path = tmp_path_factory.mktemp("queried")
    home = tmp_path / "home"
    picture = write_png(tmp_path / "two.png", 2, 1, [10, 20, 30, 255, 40, 50, 60, 0])
    with session_bus() as bus, HttpServer() as server:
        app = App([str(SHELL_TEST_APP), "pages",
                   f"modules.html?report={server.origin}/report&png={picture}"],
                  desktop_environment(home, display, bus), tmp_path)
        try:
            yield app, server.report(), home, tmp_path
        finally:
            app.stop()


@pytest.mark.xdist_group("queried")
class TestTheQueriesPage:
    """What one page learns by asking the core modules, each test reading a part of it."""

    def test_window_queries_report_the_real_window(self, queried):
        app, r, _, _ = queried
        assert ok(r["title"]) == "Shell Test" == ok(r["titleByLabel"])
        assert ok(r["innerSize"]) == {"width": 640, "height": 480}
        # No window manager runs under the test server, so there is no frame around the window.
        assert ok(r["outerSize"]) == ok(r["innerSize"])
        assert ok(r["scaleFactor"]) == 1
        window = app.window()
        info = x("xwininfo", "-id", window, env=app.env).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        assert ok(r["innerPosition"]) == {"x": int(fields["Absolute upper-left X"]),
                                          "y": int(fields["Absolute upper-left Y"])}
        assert ok(r["outerPosition"]) == ok(r["innerPosition"])
        flags = {name: ok(r[name]) for name in (
            "visible", "decorated", "resizable", "closable", "enabled", "maximizable",
            "minimizable", "fullscreen", "maximized", "minimized", "alwaysOnTop")}
        assert flags == {"visible": True, "decorated": True, "resizable": True, "closable": True,
                         "enabled": True, "maximizable": True, "minimizable": True,
                         "fullscreen": False, "maximized": False, "minimized": False,
                         "alwaysOnTop": False}
        assert isinstance(ok(r["focused"]), bool)
        assert ok(r["theme"]) == "light"
        assert ok(r["windows"]) == ["main"]
        assert fails(r["titleOfMissing"]) == 'no window is labelled "nowhere"'

    def test_monitors_match_the_x_screen(self, queried):
        _, r, _, _ = queried
        monitors = ok(r["monitors"])
        assert len(monitors) == 1
        screen = monitors[0]
        assert screen["size"] == {"width": 1280, "height": 1024}
        assert screen["position"] == {"x": 0, "y": 0}
        assert screen["scaleFactor"] == 1
        assert screen["workArea"] == {"position": {"x": 0, "y": 0},
                                      "size": {"width": 1280, "height": 1024}}
        assert "name" in screen
        assert ok(r["current"]) == screen
        assert ok(r["monitorAtCorner"]) == screen
        assert ok(r["monitorFarAway"]) is None
        assert ok(r["primary"]) in (screen, None)
        assert "invalid args `x` for command `monitor_from_point`" in fails(r["monitorBadPoint"])

    def test_webview_queries(self, queried):
        _, r, _, _ = queried
        assert ok(r["webviews"]) == [{"label": "main", "windowLabel": "main"}]
        assert ok(r["webviewSize"]) == {"width": 640, "height": 480}
        assert ok(r["webviewPosition"]) == {"x": 0, "y": 0}
        assert fails(r["devtools"]) == 'developer tools are turned off in web view "main"'

    def test_app_identity_and_named_folders(self, queried):
        _, r, home, tmp_path = queried
        assert ok(r["appName"]) == "shell-test-app"
        assert ok(r["appVersion"]) == "0.1.0"
        assert ok(r["appIdentifier"]) == "com.zelnorix.shelltest"
        assert ok(r["appConfig"]) == f"{home}/config/com.zelnorix.shelltest"
        assert ok(r["appLog"]) == f"{home}/data/com.zelnorix.shelltest/logs"
        assert ok(r["appDataFile"]) == f"{home}/data/com.zelnorix.shelltest/notes.txt"
        assert ok(r["home"]) == str(home)
        assert ok(r["runtime"]) == f"{home}/runtime"
        # The fresh user has no folder settings of the desktop's: it names no download folder.
        assert fails(r["download"]) == "the desktop defines no download directory"
        assert fails(r["unknownDirectory"]).startswith(
            'unknown directory "attic"; known directories: home, config, data,')

    def test_path_operations(self, queried):
        _, r, _, tmp_path = queried
        assert ok(r["joined"]) == "/a/c/d.txt"
        assert ok(r["resolved"]) == f"{tmp_path}/x/y"
        assert ok(r["normalized"]) == "a/c"
        assert ok(r["base"]) == "report.tar"
        assert ok(r["dir"]) == "/tmp"
        assert ok(r["ext"]) == "gz"
        assert ok(r["absolute"]) is False
        assert fails(r["joinNotList"]) == (
            "invalid args `paths` for command `join`: invalid type: string \"a/b\", "
            "expected a sequence")

    def test_images_and_resources(self, queried):
        _, r, _, _ = queried
        assert isinstance(ok(r["made"]), int)
        assert ok(r["madeSize"]) == {"width": 2, "height": 1}
        assert ok(r["madeRgba"]) == [255, 0, 0, 255, 0, 0, 255, 128]
        assert r["madeRgba"]["bytes"] is True
        assert ok(r["closed"]) is None
        assert fails(r["sizeAfterClose"]) == (
            f"no image is open under resource id {r['made']['value']}")
        assert fails(r["closedTwice"]) == f"no resource is open under id {r['made']['value']}"
        assert fails(r["closeUnknown"]) == "no resource is open under id 999999"

        assert ok(r["fileSize"]) == {"width": 2, "height": 1}
        assert ok(r["fileRgba"]) == [10, 20, 30, 255, 40, 50, 60, 0]
        assert fails(r["fromMissingFile"]).startswith("cannot read the image: ")
        assert ok(r["decodedSize"]) == {"width": 3, "height": 2}
        assert ok(r["decodedRgba"]) == [0, 255, 0, 255] * 6
        assert fails(r["badBytes"]).startswith("cannot decode the image: ")
        assert fails(r["shortImage"]) == (
            "an image of 1x1 pixels needs 4 bytes of RGBA data, but 3 were given")
        assert fails(r["emptyImage"]) == "an image must be at least 1 pixel wide and high, not 0x3"


def test_cursor_position_is_where_the_pointer_is(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"cursor.html?report={server.origin}/report"])
    window = app.window()
    server.wait_request("/ready")
    # The server resets the pointer when its last client leaves: move it while the program runs.
    app.click(window, 123, 45)
    r = server.report()
    assert ok(r["cursor"]) == {"x": r["screenX"], "y": r["screenY"]}
    assert ok(r["inner"])["x"] + 123 == r["screenX"]


def test_theme_follows_a_forced_dark_theme(launch, server):
    _, r = open_page(launch, server, "modules.html", env={"GTK_THEME": "Adwaita:dark"})
    assert ok(r["theme"]) == "dark"


def test_events_reach_the_listeners_they_are_addressed_to(launch, server):
    _, r = open_page(launch, server, "events.html")
    assert r["heard"] == [
        ["any", "greeting", {"n": 1}],
        ["once", "greeting", {"n": 1}],
        ["elsewhere", "greeting", {"n": 1}],
        ["any", "greeting", 2],
        ["elsewhere", "greeting", 3],
        ["elsewhere", "greeting", None],
        ["other", "other", "x"],
    ]
    errors = {name: fails(record) for name, record in r["errors"].items()}
    assert errors["emptyName"] == (
        "invalid args `event` for command `emit`: an event name cannot be empty")
    assert errors["badName"].startswith(
        'invalid args `event` for command `emit`: invalid event name "hello world"')
    assert errors["shellName"] == (
        'invalid args `event` for command `emit`: events named "shell://..." come from the '
        "shell only")
    assert errors["nativeBadName"] == (
        'invalid args `event` for command `emit`: invalid event name "a.b": only letters, '
        'digits, "-", "/", ":" and "_" are allowed')
    assert errors["emptyTarget"] == (
        "invalid args `target` for command `emit_to`: a window or web view label cannot be "
        "empty")
    assert errors["notAFunction"] == "the event handler must be a function"
    assert errors["badHandlerId"].startswith(
        "invalid args `handler` for command `listen`: invalid type: integer `-1`")


def test_resources_go_with_the_document_that_made_them(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"resources.html?report={server.origin}/report"])
    first = server.report()
    assert first["phase"] == "made"
    assert first["size"] == {"ok": True, "value": {"width": 1, "height": 1}}
    second = server.report()
    assert second["phase"] == "after"
    assert second["size"] == {
        "ok": False, "type": "string",
        "error": f"no image is open under resource id {first['rid']}"}


def test_a_page_that_piles_up_objects_is_refused_past_the_bound(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"limits.html?report={server.origin}/report"])
    got = server.report(timeout=120)
    assert got == {
        "made": 10000,
        "pictureRefused": {"ok": False, "type": "string", "error":
                           "too many open resources in this page: at most 10000; close some first"},
        "pictureAfterClose": True,
        "listenerRefused": {"ok": False, "type": "string", "error":
                            "too many event listeners in this page: at most 10000; remove some first"},
        "sameAgain": {"ok": True, "value": 5},
    }
    assert app.process.poll() is None


class DragSource:
    """Drags a list of files onto a window the way a file manager does, speaking the X drag
    and drop protocol itself; no window manager needed."""

    def __init__(self, env, paths):
        self.display = display.Display(env["DISPLAY"])
        self.window = self.display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.data = "".join(
            "file://" + urllib.parse.quote(str(p)) + "\r\n" for p in paths).encode()
        self.atom = self.display.intern_atom
        self.window.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        self.target = None

    def close(self):
        self.display.close()

    def _send(self, kind, *data):
        words = [self.window.id, *data] + [0] * (4 - len(data))
        message = protocol.event.ClientMessage(window=self.target, client_type=self.atom(kind),
                                               data=(32, words))
        self.target.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def _answer(self, request):
        property = request.property or request.target
        if request.target == self.atom("text/uri-list"):
            request.requestor.change_property(property, request.target, 8, self.data)
        else:
            property = X.NONE
        request.requestor.send_event(protocol.event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=property))
        self.display.flush()

    def wait(self, kind, timeout=10):
        """Answers the window's requests for the files until it sends a `kind` message."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.display.pending_events():
                select.select([self.display.fileno()], [], [], 0.1)
                continue
            event = self.display.next_event()
            if event.type == X.SelectionRequest:
                self._answer(event)
            elif event.type == X.ClientMessage and event.client_type == self.atom(kind):
                return event.data[1][1]
        raise AssertionError(f"the window sent no {kind}")

    def enter(self, window, x, y):
        self.target = self.display.create_resource_object("window", int(window, 0))
        self._send("XdndEnter", 5 << 24, self.atom("text/uri-list"))
        return self.move(x, y)

    def move(self, x, y):
        self._send("XdndPosition", 0, (x << 16) | y, X.CurrentTime, self.atom("XdndActionCopy"))
        return self.wait("XdndStatus")

    def drop(self):
        self._send("XdndDrop", 0, X.CurrentTime)
        return self.wait("XdndFinished")

    def leave(self):
        self._send("XdndLeave")


def window_origin(app, window):
    info = x("xwininfo", "-id", window, env=app.env).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


@pytest.fixture
def drop_page(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"drop.html?report={server.origin}/report"])
    window = app.window()
    server.wait_request("/ready")
    return app, window, window_origin(app, window)


def test_dropped_files_become_events_not_pages(drop_page, server, tmp_path):
    app, window, (left, top) = drop_page
    files = [tmp_path / "a file #1.txt", tmp_path / "b%20.png"]
    for f in files:
        f.write_text("x")
    source = DragSource(app.env, files)
    try:
        assert source.enter(window, left + 100, top + 50) & 1  # accepted
        assert source.move(left + 110, top + 60) & 1
        source.drop()
    finally:
        source.close()
    r = server.report()
    paths = [str(f) for f in files]
    assert r["seen"] == [
        ["shell://drag-enter", {"paths": paths, "position": {"x": 100, "y": 50}}],
        ["shell://drag-over", {"position": {"x": 110, "y": 60}}],
        ["shell://drag-drop", {"paths": paths, "position": {"x": 110, "y": 60}}],
    ]
    assert r["href"].startswith("app://localhost/drop.html")


def test_a_file_dragged_from_another_program_becomes_events(drop_page, server, tmp_path):
    # With the mouse, from a GTK program's window, as from a file manager.
    app, window, (left, top) = drop_page
    dropped = tmp_path / "report.pdf"
    dropped.write_text("x")
    source = FileSource(app, dropped)
    try:
        assert source.drag_to(left + 100, top + 50)  # taken
    finally:
        source.close()
    seen = server.report()["seen"]
    assert seen[0] == ["shell://drag-enter", {"paths": [str(dropped)],
                                              "position": {"x": 100, "y": 50}}]
    assert {event for event, _ in seen[1:-1]} == {"shell://drag-over"}
    assert seen[-1] == ["shell://drag-drop", {"paths": [str(dropped)],
                                              "position": {"x": 109, "y": 50}}]


def test_a_drop_nobody_listens_for_any_more_is_refused(launch, server, tmp_path):
    # The drag source hears that the files went nowhere, instead of a success.
    app = launch(SHELL_TEST_APP,
                 ["pages", f"drop.html?report={server.origin}/report&stop=enter"])
    window = app.window()
    server.wait_request("/ready")
    left, top = window_origin(app, window)
    source = DragSource(app.env, [tmp_path])
    try:
        assert source.enter(window, left + 10, top + 10) & 1
        assert server.report() == {"stopped": True}
        assert source.drop() & 1 == 0  # not accepted
    finally:
        source.close()
    assert server.report()["seen"] == [
        ["shell://drag-enter", {"paths": [str(tmp_path)], "position": {"x": 10, "y": 10}}],
        ["shell://drag-leave", None],
    ]


def test_a_drag_that_leaves_says_so(drop_page, server, tmp_path):
    app, window, (left, top) = drop_page
    source = DragSource(app.env, [tmp_path])
    try:
        source.enter(window, left + 10, top + 10)
        source.move(left + 10, top + 10)  # the files have been asked for and sent by now
        source.leave()
        r = server.report()
    finally:
        source.close()
    assert r["seen"] == [
        ["shell://drag-enter", {"paths": [str(tmp_path)], "position": {"x": 10, "y": 10}}],
        ["shell://drag-leave", None],
    ]


@pytest.mark.slow
def test_a_window_closed_mid_drag_takes_its_file_drops_along(launch, server, tmp_path):
    # The child window goes while a drag of files is over it; what watched it for drops goes
    # with it, so the main window's drops still arrive and the program ends cleanly (under
    # the sanitizer build: with nothing used after it was freed and nothing leaked).
    app = launch(SHELL_TEST_APP,
                 ["options", f"drop.html?report={server.origin}/report", "child"])
    server.wait_request("/ready")  # the main window's page; the child's may not listen

    def find(title):
        found = x("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", env=app.env)
        return found.stdout.split()[0] if found.stdout.split() else None
    main = wait_until(lambda: find("Shell Test"), 30, what="the main window")
    child = wait_until(lambda: find("Shell Test Child"), 30, what="the child window")

    left, top = window_origin(app, child)
    leaving = DragSource(app.env, [tmp_path])
    try:
        assert leaving.enter(child, left + 10, top + 10) & 1
        leaving.move(left + 12, top + 12)  # the files have been asked for and sent by now

        def child_gone():
            if find("Shell Test Child") is None:
                return True
            close_window(app.env, child)  # without a window manager a request can go amiss
            return False
        wait_until(child_gone, 30, interval=1, what="the child window to close")
    finally:
        leaving.close()

    left, top = window_origin(app, main)
    source = DragSource(app.env, [tmp_path])
    try:
        assert source.enter(main, left + 20, top + 20) & 1
        source.drop()
    finally:
        source.close()
    assert server.report()["seen"] == [
        ["shell://drag-enter", {"paths": [str(tmp_path)], "position": {"x": 20, "y": 20}}],
        ["shell://drag-drop", {"paths": [str(tmp_path)], "position": {"x": 20, "y": 20}}],
    ]
    close_window(app.env, main, app.process)
    assert app.wait_exit()[0] == 0
