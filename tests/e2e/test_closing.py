"""Closing the window as a user does, and what the window keeps of itself between runs: in an
X server with a window manager (openbox), which delivers the close button's request and
honours the sizes and places the program asks for."""

import json
import os
import signal
import subprocess
import time

import pytest

from harness import Picture, close_window, wait_until, x, x_server_with_window_manager


@pytest.fixture(scope="module")
def display():
    with x_server_with_window_manager() as name:
        yield name


# The engine asks about leaving only after the user did something on the page, so the tests
# type into it for real.
UNSAVED = """<!doctype html><title>editor</title>
<style>html, body { margin: 0; height: 100%; background: #fff }
textarea { position: absolute; left: 40px; top: 40px; width: 200px; height: 100px }</style>
<textarea id="notes"></textarea>
<a href="/elsewhere" style="position: absolute; left: 40px; top: 300px">elsewhere</a>
<script>
  addEventListener("beforeunload", (event) => {
    if (document.getElementById("notes").value) { event.preventDefault(); event.returnValue = ""; }
  });
  document.getElementById("notes").addEventListener("input", () => fetch("/typed"));
</script>"""

PLAIN = "<!doctype html><title>plain</title><p>nothing to lose</p>"


def type_into(app, window, server, text="unsaved"):
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    # The first page may not be drawn yet when its request is seen: click until typing lands.
    def typed():
        app.click(window, 100, 80)
        subprocess.run(["xdotool", "type", "--delay", "20", text[0]], env=app.env, check=True,
                       timeout=20)
        return "/typed" in server.paths()
    wait_until(typed, timeout=20, interval=0.5, what="typing into the page")
    subprocess.run(["xdotool", "type", "--delay", "20", text[1:]], env=app.env, check=True,
                   timeout=20)


def question_named(app, title):
    """The program's visible window of that title, if one is open."""
    found = x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(app.process.pid),
              "--name", f"^{title}$", env=app.env).stdout.split()
    return found[0] if found else None


def question(app):
    """The window of the question about leaving, if one is open."""
    return question_named(app, "Leave this page\\?")


def key(app, window, name):
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    subprocess.run(["xdotool", "key", name], env=app.env, check=True, timeout=20)


def ask_to_close(app, window):
    """Closes the window as its close button does; answers the question's window. Under Xvfb
    a window now and then misses a request, so it is repeated until the question shows."""
    def asked():
        close_window(app.env, window)
        try:
            return wait_until(lambda: question(app), timeout=3, what="the question")
        except AssertionError:
            return None
    return wait_until(asked, timeout=30, interval=0, what="the question about leaving")


def open_editor(launch, server, path="/editor"):
    app = launch(env={"STARTUP_URL": server.page(path, UNSAVED)})
    window = app.window()
    server.wait_request(path)
    return app, window


def test_unsaved_work_asks_before_the_window_closes(launch, server):
    app, window = open_editor(launch, server)
    type_into(app, window, server)
    asked = ask_to_close(app, window)
    # Asked again while the question is open, it stays one question and the window stays.
    close_window(app.env, window)
    close_window(app.env, window)
    assert wait_until(lambda: question(app)) == asked
    assert app.process.poll() is None
    # Enter and Escape stay; the window and what was typed are still there.
    key(app, asked, "Return")
    wait_until(lambda: question(app) is None, what="the question to go")
    assert app.process.poll() is None
    assert "unsaved" in app.page_text(window)
    key(app, ask_to_close(app, window), "Escape")
    wait_until(lambda: question(app) is None, what="the question to go")
    assert app.process.poll() is None
    # Agreeing to leave closes it.
    key(app, ask_to_close(app, window), "alt+l")
    assert app.wait_exit()[0] == 0


def test_leaving_for_another_page_asks_the_same(launch, server):
    server.page("/elsewhere", PLAIN)
    app, window = open_editor(launch, server)
    type_into(app, window, server)
    app.click(window, 60, 305)
    asked = wait_until(lambda: question(app), what="the question")
    key(app, asked, "Escape")
    wait_until(lambda: question(app) is None, what="the question to go")
    assert "/elsewhere" not in server.paths()
    app.click(window, 60, 305)
    key(app, wait_until(lambda: question(app), what="the question again"), "alt+l")
    server.wait_request("/elsewhere")
    assert app.process.poll() is None


def test_a_page_with_nothing_unsaved_closes_at_once(launch, server):
    # Typed into, but its handler lets it go; and a page with no handler at all.
    app, window = open_editor(launch, server)
    close_window(app.env, window, app.process)
    assert app.wait_exit()[0] == 0
    app = launch(env={"STARTUP_URL": server.page("/plain", PLAIN)})
    window = app.window()
    server.wait_request("/plain")
    close_window(app.env, window, app.process)
    assert app.wait_exit()[0] == 0


@pytest.mark.slow
def test_signals_end_the_program_without_asking(launch, server):
    # Also while the question is open: a signal is not the user closing the window.
    for number, asking in ((signal.SIGTERM, False), (signal.SIGHUP, False),
                           (signal.SIGINT, True)):
        server.requests.clear()
        app, window = open_editor(launch, server)
        type_into(app, window, server)
        if asking:
            ask_to_close(app, window)
        app.process.send_signal(number)
        assert app.wait_exit(timeout=20)[0] == 0


OPENER = """<!doctype html><title>opener</title>
<style>html, body { margin: 0; height: 100%; background: #fff }</style>
<button id="open" style="position: absolute; left: 0; top: 0; width: 300px; height: 200px"
  onclick="window.open('/editor', 'editor', 'width=400,height=300')">open</button>"""


def test_a_popup_with_unsaved_work_asks_too(launch, server):
    server.page("/editor", UNSAVED)
    app = launch(env={"STARTUP_URL": server.page("/opener", OPENER)})
    window = app.window()
    server.wait_request("/opener")
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    wait_until(lambda: (app.click(window, 100, 100), "/editor" in server.paths())[1],
               interval=0.5, what="the pop-up")
    popup = wait_until(lambda: next((w for w in app.visible_windows() if w != window), None),
                       what="the pop-up's window")
    type_into(app, popup, server)
    asked = ask_to_close(app, popup)
    assert popup in app.visible_windows()
    key(app, asked, "alt+l")
    wait_until(lambda: popup not in app.visible_windows(), what="the pop-up to close")
    assert app.process.poll() is None
    assert window in app.visible_windows()


def state_file(home):
    return home / ".local" / "state" / "com.zelnorix.assistant" / "window-state.json"


def start_plain(launch, server):
    app = launch(env={"STARTUP_URL": server.page("/plain", PLAIN)})
    window = app.window()
    server.wait_request("/plain")
    return app, window


def frame_origin(app, window):
    info = x("xwininfo", "-id", window, env=app.env).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


def set_maximized(app, window, on):
    """Asks the window manager, as its maximize button does, until it has done it: a window
    it has only just taken on may miss the first request."""
    def asked():
        _ask_maximized(app, window, on)
        try:
            return wait_until(lambda: maximized(app, window) == on, timeout=2)
        except AssertionError:
            return False
    wait_until(asked, timeout=30, interval=0, what="the window manager to (un)maximize")


def _ask_maximized(app, window, on):
    from Xlib import X, display, protocol

    connection = display.Display(app.env["DISPLAY"])
    atom = connection.intern_atom
    message = protocol.event.ClientMessage(
        window=connection.create_resource_object("window", int(window)),
        client_type=atom("_NET_WM_STATE"),
        data=(32, [1 if on else 0, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                   atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
    connection.screen().root.send_event(
        message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    connection.flush()
    connection.close()


def maximized(app, window):
    return "_NET_WM_STATE_MAXIMIZED_VERT" in app.xprop(window, "_NET_WM_STATE")


def close_and_wait(app, window):
    close_window(app.env, window, app.process)
    assert app.wait_exit()[0] == 0


def test_the_window_comes_back_as_it_was_left(launch, server, home):
    app, window = start_plain(launch, server)
    assert app.geometry(window) == (600, 700)
    x("xdotool", "windowsize", window, "820", "910", env=app.env)
    x("xdotool", "windowmove", window, "70", "50", env=app.env)
    wait_until(lambda: app.geometry(window) == (820, 910), what="the new size")
    origin = wait_until(lambda: frame_origin(app, window) != (0, 0) and frame_origin(app, window),
                        what="the new place")
    close_and_wait(app, window)
    kept = state_file(home)
    assert os.stat(kept).st_mode & 0o777 == 0o600
    assert os.stat(kept.parent).st_mode & 0o777 == 0o700

    app, window = start_plain(launch, server)
    assert app.geometry(window) == (820, 910)
    assert frame_origin(app, window) == origin
    # Maximized it starts maximized, and gives back the size from before when unmaximized.
    set_maximized(app, window, True)
    wait_until(lambda: maximized(app, window), what="maximized")
    close_and_wait(app, window)
    app, window = start_plain(launch, server)
    wait_until(lambda: maximized(app, window), what="maximized again")
    set_maximized(app, window, False)
    wait_until(lambda: app.geometry(window) == (820, 910), what="the size from before")


def test_a_size_is_kept_through_a_crash_and_a_signal(launch, server, home):
    # Kept on disk a moment after the window stops changing, so even a crash keeps it.
    app, window = start_plain(launch, server)
    x("xdotool", "windowsize", window, "700", "650", env=app.env)
    wait_until(lambda: state_file(home).exists() and
               json.loads(state_file(home).read_text())["windows"]["main"]["width"] == 700,
               what="the size on disk")
    app.process.send_signal(signal.SIGKILL)
    app.wait_exit()
    app, window = start_plain(launch, server)
    assert app.geometry(window) == (700, 650)
    # Ended by a signal right after a change, the program keeps it as it ends.
    x("xdotool", "windowsize", window, "720", "660", env=app.env)
    wait_until(lambda: app.geometry(window) == (720, 660), what="the new size")
    app.process.send_signal(signal.SIGTERM)
    assert app.wait_exit()[0] == 0
    app, window = start_plain(launch, server)
    assert app.geometry(window) == (720, 660)


@pytest.mark.parametrize("kept, size", [
    ("{\"windows\": {\"main\": {\"width\": 820, \"hei", (600, 700)),
    ("\0\1\2 not a state file", (600, 700)),
    (json.dumps({"windows": {"main": {"width": 100, "height": 90}}}), (400, 550)),
    (json.dumps({"windows": {"main": {"width": 300, "height": 800}}}), (400, 800)),
])
def test_a_damaged_or_too_small_state_is_not_taken_as_it_is(launch, server, home, kept, size):
    state_file(home).parent.mkdir(parents=True)
    state_file(home).write_text(kept)
    app, window = start_plain(launch, server)
    assert app.geometry(window) == size


def test_a_pipe_in_place_of_the_state_file_holds_up_nothing(launch, server, home):
    # Read as a file, a pipe nobody writes to held up the start for good, and signals with it.
    state_file(home).parent.mkdir(parents=True)
    os.mkfifo(state_file(home))
    app, window = start_plain(launch, server)
    assert app.geometry(window) == (600, 700)
    app.process.send_signal(signal.SIGTERM)
    assert app.wait_exit(timeout=20)[0] == 0
    # Ended at any moment of a start, it ends.
    for moment in (0, 0.2, 0.5, 1.0):
        app = launch(env={"STARTUP_URL": server.page("/plain", PLAIN)})
        time.sleep(moment)
        app.process.send_signal(signal.SIGTERM)
        assert app.wait_exit(timeout=20)[0] in (0, -signal.SIGTERM), moment


PRINTED = """<!doctype html><title>report</title>
<button style="position: absolute; left: 0; top: 0; width: 300px; height: 200px"
  onclick="print()">print</button>"""


@pytest.mark.parametrize("documents", ["Papers", None])
def test_print_to_file_offers_the_documents_folder(launch, server, home, tmp_path, documents):
    if documents:
        (home / "config").mkdir(parents=True, exist_ok=True)
        (home / "config" / "user-dirs.dirs").write_text(f'XDG_DOCUMENTS_DIR="$HOME/{documents}"\n')
        (home / documents).mkdir(parents=True)
    work = tmp_path / "work"
    work.mkdir()
    app = launch(env={"STARTUP_URL": server.page("/report", PRINTED)}, cwd=work)
    window = app.window()
    server.wait_request("/report")
    x("xdotool", "windowactivate", "--sync", window, env=app.env)
    dialog = wait_until(lambda: (app.click(window, 100, 100), question_named(app, "Print"))[1],
                        interval=0.5, what="the print dialog")
    # The one printer there is, "Print to File", then Print.
    x("xdotool", "windowactivate", "--sync", dialog, env=app.env)
    app.click(dialog, 80, 88)
    key(app, dialog, "alt+p")
    printed = home / documents / "output.pdf" if documents else home / "output.pdf"
    wait_until(printed.exists, what="the printed file")
    assert not (work / "output.pdf").exists()
