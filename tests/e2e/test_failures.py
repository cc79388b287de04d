"""When the start-up page is down, refused, broken or its process dies: what the window shows."""

import http.server
import os
import signal
import socket
import ssl
import struct
import subprocess
import threading
import time

import pytest

from conftest import PROGRAM_TEST_APP
from harness import HttpServer, Picture, free_port, wait_until, x

REPORTING_PAGE = """<!doctype html><title>start</title><p>the start-up page</p><script>
    fetch("/report", { method: "POST", body: JSON.stringify({ shown: location.pathname }) });
</script>"""


def shown_text(app, window, *wanted, timeout=20):
    """Waits until the window's page shows every one of the texts; returns all it shows."""
    def shows():
        text = app.page_text(window)
        return text if all(piece in text for piece in wanted) else None
    return wait_until(shows, timeout=timeout, interval=0.5, what=f"a page showing {wanted}")


class SwitchableServer:
    """An HTTP server on 127.0.0.1 that resets every connection once it has read the request,
    until it is told to answer; records each request as (method, path, body) and counts the
    connections it accepted. A POST is answered with the body it sent."""

    def __init__(self, page="<!doctype html><title>start</title><p>the start-up page</p>"):
        self.page = page
        self.pages = {}  # path: page, for the paths not answered with `page`
        self.answering = False  # or a predicate of the method and path
        self.requests = []
        self.connections = 0
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self.origin = f"http://127.0.0.1:{self._listener.getsockname()[1]}"
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            self.connections += 1
            threading.Thread(target=self._handle, args=(connection,), daemon=True).start()

    def _handle(self, connection):
        with connection:
            reader = connection.makefile("rb")
            while True:
                request = self._read_request(reader)
                if request is None:
                    return
                self.requests.append(request)
                method, path, body = request
                answering = self.answering
                if callable(answering):
                    answering = answering(method, path)
                if not answering:
                    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                          struct.pack("ii", 1, 0))
                    return
                page = self.pages.get(path, self.page)
                if method == "POST":
                    page = f"<p>the form's answer: {body}</p>"
                body = page.encode()
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                   b"Content-Length: %d\r\n\r\n%s" % (len(body), body))

    @staticmethod
    def _read_request(reader):
        try:
            line = reader.readline().decode()
            if not line:
                return None
            method, path, _ = line.split(" ", 2)
            length = 0
            while (header := reader.readline().decode().strip()):
                name, _, value = header.partition(":")
                if name.lower() == "content-length":
                    length = int(value)
            return method, path, reader.read(length).decode()
        except (OSError, ValueError):
            return None

    def close(self):
        self._listener.close()


@pytest.fixture
def switchable():
    server = SwitchableServer()
    yield server
    server.close()


def press_enter(app):
    subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True, timeout=10)


def click_the_button(app, window, tmp_path):
    """Clicks the error page's one button: the lowest thing drawn in the ink colour down the
    middle of the page is its border (or its focus ring just below)."""
    picture = Picture(app.screenshot(window, tmp_path / "error.png"))
    middle = picture.width // 2
    bottom = next(y for y in range(picture.height - 1, 0, -1)
                  if min(picture.pixel(middle, y)) >= 245)
    app.click(window, middle, bottom - 14)


def test_no_server_shows_the_error_page_until_the_server_answers(launch):
    port = free_port()
    address = f"http://127.0.0.1:{port}/start"
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    text = shown_text(app, window, "could not be loaded")
    assert address in text
    assert "connection was refused" in text
    assert "Retry" in text

    # Started later, the server gets the start-up page asked for with no click.
    with HttpServer(port) as server:
        server.page("/start", REPORTING_PAGE)
        assert server.report(timeout=12) == {"shown": "/start"}
        shown_text(app, window, "the start-up page")


def test_error_page_shows_the_address_as_text(launch):
    # A name that cannot resolve, with markup in it: shown as typed, never as markup. Its
    # first label is longer than names may have, so the resolver fails it on this machine
    # without asking any name server.
    host = "no-such-host-" + "x" * 51 + ".invalid"
    address = f"http://{host}/<b>bold</b>?q=\"quoted\"&x='1'"
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    text = shown_text(app, window, "name could not be found")
    assert f"{host}/%3Cb%3Ebold%3C/b%3E" in text


@pytest.fixture
def tls_server(tmp_path):
    """An HTTPS server on 127.0.0.1 whose certificate nobody signed; counts the connections
    it accepts and the requests that get through."""
    key, cert = tmp_path / "key.pem", tmp_path / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    str(key), "-out", str(cert), "-days", "1", "-subj", "/CN=127.0.0.1"],
                   check=True, capture_output=True)
    requests, connections = [], []

    class Server(http.server.ThreadingHTTPServer):
        def get_request(self):
            connections.append(1)
            return super().get_request()

        def handle_error(self, request, client_address):
            pass  # the refused handshakes

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append(self.path)
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(b"<p>secret page</p>")

        def log_message(self, *args):
            pass

    httpd = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    yield f"https://127.0.0.1:{httpd.server_address[1]}/", requests, connections
    httpd.shutdown()
    httpd.server_close()


def test_self_signed_certificate_is_refused_without_a_way_round(launch, tls_server):
    address, requests, connections = tls_server
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    text = shown_text(app, window, "certificate was refused")
    assert "not signed by an authority this computer trusts" in text
    assert "secret page" not in text
    # Not tried again on its own; the button (it has the focus) tries again, and is refused
    # the same way: the page never gets through.
    tried = len(connections)
    time.sleep(1.5)
    assert len(connections) == tried
    subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True, timeout=10)
    wait_until(lambda: len(connections) > tried, timeout=10, what="another connection")
    shown_text(app, window, "certificate was refused")
    assert requests == []


def test_http_error_status_is_shown_as_sent(launch, server):
    server.routes["/start"] = (500, {"Content-Type": "text/html"},
                               "<!doctype html><p>the server's own trouble page</p>")
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    text = shown_text(app, app.window(), "the server's own trouble page")
    assert "could not be loaded" not in text


def web_processes(app):
    """Process ids of the program's web content processes."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        if int(fields[1]) == app.process.pid and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def test_killed_web_process_brings_the_page_back_three_times(launch, server):
    server.page("/start", REPORTING_PAGE)
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = app.window()
    assert server.report() == {"shown": "/start"}
    for _ in range(3):
        for pid in web_processes(app):
            os.kill(pid, signal.SIGKILL)
        assert server.report(timeout=20) == {"shown": "/start"}
    for pid in web_processes(app):
        os.kill(pid, signal.SIGKILL)
    text = shown_text(app, window, "stopped unexpectedly")
    assert "Reload" in text
    assert app.process.poll() is None
    # Its Reload (it has the focus) brings the page back at once.
    press_enter(app)
    assert server.report(timeout=10) == {"shown": "/start"}
    shown_text(app, window, "the start-up page")
    app.stop()
    _, err = app._output
    assert "warning: the web content process of window `main` ended: it crashed" in err


def test_server_that_never_answers_counts_as_failed_after_the_bound(launch):
    # It takes the connection and says nothing. The shell waits minutes; this program, 2 s.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    try:
        address = f"http://127.0.0.1:{silent.getsockname()[1]}/start"
        app = launch(PROGRAM_TEST_APP, ["pages", "index.html", address, "2"])
        text = shown_text(app, app.window(), "sent no answer within 2 seconds")
        assert address in text
    finally:
        silent.close()


@pytest.mark.parametrize("press", ["Enter", "click"])
def test_retry_tries_again_at_once_when_the_server_has_come(launch, switchable, tmp_path, press):
    app = launch(env={"STARTUP_URL": switchable.origin + "/start"})
    window = app.window()
    shown_text(app, window, "could not be loaded", "Trying again on its own")
    # By the fourth try the next one on its own is at least 4 s away: a page within a
    # second comes from the button.
    wait_until(lambda: len(switchable.requests) >= 4, timeout=30, what="four tries")
    switchable.answering = True
    tried = len(switchable.requests)
    if press == "Enter":
        press_enter(app)
    else:
        click_the_button(app, window, tmp_path)
    wait_until(lambda: len(switchable.requests) > tried, timeout=1, what="the retried request")
    shown_text(app, window, "the start-up page")


@pytest.mark.slow
def test_retry_leaves_the_tries_on_their_own_going(launch, switchable):
    app = launch(env={"STARTUP_URL": switchable.origin + "/start"})
    window = app.window()
    shown_text(app, window, "could not be loaded", "Trying again on its own")
    for _ in range(2):
        tried = len(switchable.requests)
        press_enter(app)
        wait_until(lambda: len(switchable.requests) > tried, timeout=10, what="the retry")
    # The server goes on resetting: the tries on their own go on after the button's.
    tried = len(switchable.requests)
    wait_until(lambda: len(switchable.requests) >= tried + 2, timeout=20, what="further tries")
    assert app.process.poll() is None


FORM_PAGE = """<!doctype html><title>form</title><form method="post" action="/submit">
<input name="note" value="hello world"></form><script>document.forms[0].submit();</script>"""


@pytest.mark.parametrize("bound,seconds", [
    # One real wait in the program itself, past the 30 s loads were once cut off at.
    pytest.param(None, 40, marks=pytest.mark.slow, id="the program's minutes"),
    # The bound a load without an answer is held to does not hold a form's answer.
    pytest.param("2", 5, id="2 s"),
])
def test_slow_answer_to_a_form_is_waited_for(launch, server, bound, seconds):
    def slow_answer(handler):
        body = handler.rfile.read(int(handler.headers["Content-Length"])).decode()
        time.sleep(seconds)
        handler._send(200, {"Content-Type": "text/html"}, f"<p>the form's answer: {body}</p>")

    server.page("/form", FORM_PAGE)
    server.routes["/submit"] = slow_answer
    if bound is None:
        app = launch(env={"STARTUP_URL": server.origin + "/form"})
    else:
        app = launch(PROGRAM_TEST_APP, ["pages", "index.html", server.origin + "/form", bound])
    text = shown_text(app, app.window(), "the form's answer: note=hello+world",
                      timeout=seconds + 30)
    assert "could not be loaded" not in text
    assert [method for method, path, _ in server.requests if path == "/submit"] == ["POST"]


def question_windows(app):
    found = x("xdotool", "search", "--onlyvisible", "--name", "^Send the form again\\?$",
              env=app.env)
    return found.stdout.split()


def test_failed_form_is_sent_again_only_when_the_user_agrees(launch, switchable):
    switchable.pages = {"/form": FORM_PAGE}
    switchable.answering = lambda method, path: method == "GET"
    app = launch(env={"STARTUP_URL": switchable.origin + "/form"})
    window = app.window()
    text = shown_text(app, window, "could not be loaded", "answer to a form", "Send Again")
    assert "Trying again on its own" not in text
    posts = lambda: [r for r in switchable.requests if r[1] == "/submit"]
    # Never sent again on its own.
    time.sleep(2)
    assert len(posts()) == 1
    switchable.answering = True

    # The button asks first; cancelling sends nothing.
    press_enter(app)
    question = wait_until(lambda: question_windows(app), what="the question")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", question, "key", "Escape"],
                   env=app.env, check=True, timeout=10)
    wait_until(lambda: not question_windows(app), what="the question to go")
    time.sleep(1)
    assert len(posts()) == 1

    # Agreeing sends the same form again, as a form.
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"],
                   env=app.env, check=True, timeout=10)
    question = wait_until(lambda: question_windows(app), what="the question")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", question, "key", "alt+s"],
                   env=app.env, check=True, timeout=10)
    wait_until(lambda: len(posts()) == 2, timeout=10, what="the form sent again")
    shown_text(app, window, "the form's answer")
    assert posts() == [("POST", "/submit", "note=hello+world")] * 2
    assert [r for r in switchable.requests if r[:2] == ("GET", "/submit")] == []


def test_web_process_ended_before_the_start_up_page_came_still_gets_there(launch, server):
    release = threading.Event()
    asked = []

    def withheld(handler):
        asked.append(1)
        if len(asked) == 1:
            release.wait(30)  # the first answer never comes: its process is gone by then
        handler._send(200, {"Content-Type": "text/html"}, REPORTING_PAGE)

    server.routes["/start"] = withheld
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = app.window()
    try:
        server.wait_request("/start")
        for pid in web_processes(app):
            os.kill(pid, signal.SIGKILL)
        assert server.report(timeout=20) == {"shown": "/start"}
    finally:
        release.set()
    shown_text(app, window, "the start-up page")


def test_reload_after_the_process_kept_ending_before_the_start_up_page_still_gets_there(
        launch, server):
    release = threading.Event()
    asked = []

    def withheld(handler):
        asked.append(1)
        release.wait(60)
        handler._send(200, {"Content-Type": "text/html"}, REPORTING_PAGE)

    server.routes["/start"] = withheld
    app = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = app.window()
    try:
        # Each time the loading page comes back it sends the window on again, until the
        # fourth end within a minute leaves the crash page.
        for count in range(1, 5):
            wait_until(lambda: len(asked) >= count, timeout=20, what=f"request {count}")
            for pid in web_processes(app):
                os.kill(pid, signal.SIGKILL)
        shown_text(app, window, "stopped unexpectedly")
    finally:
        release.set()
    press_enter(app)
    assert server.report(timeout=20) == {"shown": "/start"}
    shown_text(app, window, "the start-up page")


def test_a_form_answer_whose_process_ended_is_not_sent_again_on_its_own(launch, switchable):
    switchable.pages = {"/form": FORM_PAGE}
    switchable.answering = True
    app = launch(env={"STARTUP_URL": switchable.origin + "/form"})
    window = app.window()
    shown_text(app, window, "the form's answer: note=hello+world")
    for pid in web_processes(app):
        os.kill(pid, signal.SIGKILL)
    text = shown_text(app, window, "stopped unexpectedly", "answer to a form", "Send Again")
    assert "Trying again on its own" not in text
    time.sleep(2)
    assert [r[:2] for r in switchable.requests if r[1] == "/submit"] == [("POST", "/submit")]
