"""When the start-up page is down, refused, broken or its process dies: what the window shows."""

import http.server
import os
import signal
import socket
import ssl
import subprocess
import threading
import time

import pytest

from harness import HttpServer, free_port, wait_until

REPORTING_PAGE = """<!doctype html><title>start</title><p>the start-up page</p><script>
    fetch("/report", { method: "POST", body: JSON.stringify({ shown: location.pathname }) });
</script>"""


def shown_text(app, window, *wanted, timeout=20):
    """Waits until the window's page shows every one of the texts; returns all it shows."""
    def shows():
        text = app.page_text(window)
        return text if all(piece in text for piece in wanted) else None
    return wait_until(shows, timeout=timeout, interval=0.5, what=f"a page showing {wanted}")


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
    # A name that cannot resolve, with markup in it: shown as typed, never as markup.
    address = "http://no-such-host.invalid/<b>bold</b>?q=\"quoted\"&x='1'"
    app = launch(env={"STARTUP_URL": address})
    window = app.window()
    text = shown_text(app, window, "name could not be found")
    assert "no-such-host.invalid/%3Cb%3Ebold%3C/b%3E" in text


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
    app.stop()
    _, err = app._output
    assert "warning: the web content process of window `main` ended: it crashed" in err


def test_server_that_never_answers_counts_as_failed_after_30_seconds(launch):
    # It takes the connection and says nothing.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    try:
        address = f"http://127.0.0.1:{silent.getsockname()[1]}/start"
        app = launch(env={"STARTUP_URL": address})
        text = shown_text(app, app.window(), "sent no answer within 30 seconds", timeout=60)
        assert address in text
    finally:
        silent.close()
