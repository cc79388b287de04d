"""Who asks for a sign-in is said in the prompt: a frame of another origin inside the page, or
the proxy, whose refusal of a wrong password is said too. The prompt is the program's dialog
of the window; keys are typed into it as a user would."""

import base64
import http.client
import http.server
import threading

import pytest

from harness import HttpServer, wait_until
from sign_in_dialog import press, sign_in_dialog, words

MOST_WAITING = 8  # SignInPrompts::most_waiting
REALM = "Zelnor IT Assistant: your session\u200b expired, enter your company password\u202e"


def test_a_hidden_frame_of_another_origin_is_named_inside_the_page(launch, server):
    """A 10 x 10 transparent frame of another origin answering 401, with a realm that would
    pass for the program's own words."""
    frame_origin = f"http://localhost:{server.port}"
    # Header values go out as UTF-8, as servers send them.
    realm = REALM.encode().decode("latin-1")
    server.routes["/frame"] = (401, {"WWW-Authenticate": f'Basic realm="{realm}"',
                                     "Content-Type": "text/html"}, "")
    page = server.page("/start", f'<p>the application</p><iframe src="{frame_origin}/frame" '
                                 'width="10" height="10" style="opacity: 0; border: 0"></iframe>')
    app = launch(env={"STARTUP_URL": page})
    main = app.window()
    dialog, title = sign_in_dialog(app, main)
    assert title == "Sign in to a frame"
    assert app.dialog_of(dialog)["transient_for"] == main
    heading, detail = words(app, dialog)
    assert heading == (f"localhost:{server.port}, inside the page of 127.0.0.1:{server.port}, "
                       "asks you to sign in")
    # The server's words, said to be its own, with what hid or turned text taken out.
    assert detail == (f"localhost:{server.port} says: “Zelnor IT Assistant: your session "
                      "expired, enter your company password”")
    press(app, dialog, ("key", "Escape"))
    wait_until(lambda: app.visible_windows() == [main], what="the dialog to go")
    assert "the application" in app.page_text(main)


def test_a_sign_in_whose_page_goes_goes_with_it(launch, server):
    server.routes["/frame"] = (401, {"WWW-Authenticate": 'Basic realm="frame"',
                                     "Content-Type": "text/html"}, "refused")
    server.page("/elsewhere", "<p>another page</p>")
    page = server.page("/start", f'<iframe src="http://localhost:{server.port}/frame"></iframe>'
                                 '<script>setTimeout(() => location = "/elsewhere", 2000)</script>')
    app = launch(env={"STARTUP_URL": page})
    main = app.window()
    sign_in_dialog(app, main)
    server.wait_request("/elsewhere")
    wait_until(lambda: app.visible_windows() == [main], timeout=10, what="the dialog to go")
    assert "another page" in app.page_text(main)


def test_sign_ins_wait_in_turn_and_a_flood_of_them_is_refused(launch, server):
    """Twelve frames of three other sites asking at once (the engine opens at most six
    connections to one site): one dialog at a time, at most eight waiting; the rest get their
    refusal without a question."""
    with HttpServer() as a, HttpServer() as b, HttpServer() as c:
        sites = [a, b, c]
        for site in sites:
            for n in range(4):
                site.routes[f"/frame{n}"] = (
                    401, {"WWW-Authenticate": f'Basic realm="frame {n}"',
                          "Content-Type": "text/html"}, "refused")
        frames = "".join(f'<iframe src="http://localhost:{site.port}/frame{n}"></iframe>'
                         for site in sites for n in range(4))
        app = launch(env={"STARTUP_URL": server.page("/start", "<p>the page</p>" + frames)})
        main = app.window()
        wait_until(lambda: sum(len(site.requests) for site in sites) == 12,
                   what="every frame asked")
        asked = 0
        while True:
            try:
                dialog, _ = sign_in_dialog(app, main, timeout=3)
            except AssertionError:
                break
            assert len(app.visible_windows()) == 2  # one at a time
            asked += 1
            press(app, dialog, ("key", "Escape"))
            wait_until(lambda: dialog not in app.visible_windows(), what="the dialog to go")
        assert asked == MOST_WAITING
        assert sum(len(site.requests) for site in sites) == 12  # none asked twice


class BasicProxy:
    """An HTTP proxy on 127.0.0.1 that passes requests on to `upstream` only with ada's proxy
    password; records each request's Proxy-Authorization and full address."""

    def __init__(self, upstream, password):
        self.seen = []
        granted = "Basic " + base64.b64encode(f"ada:{password}".encode()).decode()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                given = self.headers.get("Proxy-Authorization")
                outer.seen.append((self.path, given))
                if given != granted:
                    body = b"<p>the proxy wants your password</p>"
                    self.send_response(407)
                    self.send_header("Proxy-Authenticate", 'Basic realm="Company proxy"')
                else:
                    connection = http.client.HTTPConnection("127.0.0.1", upstream, timeout=10)
                    path = "/" + self.path.split("/", 3)[3]
                    connection.request("GET", path, headers={"Host": self.headers["Host"]})
                    answer = connection.getresponse()
                    body = answer.read()
                    self.send_response(answer.status)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._server.handle_error = lambda *args: None  # the program went away mid-request
        self.address = f"http://127.0.0.1:{self._server.server_address[1]}"
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()


@pytest.fixture
def proxy(server):
    running = BasicProxy(server.port, "proxy-pw-R1ght")
    yield running
    running.close()


def test_the_proxy_is_named_and_a_refused_password_said(launch, server, proxy):
    server.page("/start", "<p>the intranet</p>")
    # The site's name is only the proxy's to resolve: nothing here asks DNS for it.
    app = launch(env={"STARTUP_URL": "http://intranet.test/start", "http_proxy": proxy.address,
                      "no_proxy": ""})
    main = app.window()
    proxy_host = proxy.address.removeprefix("http://")
    dialog, title = sign_in_dialog(app, main)
    assert title == "Sign in to the proxy"
    assert words(app, dialog) == (f"The proxy {proxy_host} asks you to sign in",
                                  "The proxy says: “Company proxy”")
    press(app, dialog, "ada", ("key", "Tab"), "wrong-pw", ("key", "Return"))
    wait_until(lambda: len(proxy.seen) == 2, what="the wrong password tried")
    dialog, title = sign_in_dialog(app, main, after=dialog)
    assert title == "Sign in to the proxy"
    assert words(app, dialog)[1] == ("The proxy says: “Company proxy”\nThe proxy refused the "
                                     "last try: check the user name and password.")
    press(app, dialog, ("key", "alt+u"), ("key", "ctrl+a"), "ada", ("key", "alt+p"),
          ("key", "ctrl+a"), "proxy-pw-R1ght", ("key", "Return"))
    wait_until(lambda: "the intranet" in app.page_text(main), what="the page through the proxy")
    assert [path for path, _ in proxy.seen] == ["http://intranet.test/start"] * 3
    assert [given is None for _, given in proxy.seen] == [True, False, False]
    # The site behind it never sees the proxy's password, nor does anything the program writes.
    assert all("Proxy-Authorization" not in headers for _, _, headers in server.requests)
    app.process.terminate()
    _, out, err = app.wait_exit()
    assert "proxy-pw-R1ght" not in out + err and "wrong-pw" not in out + err
