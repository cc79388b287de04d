"""Small tools the end-to-end tests share: X server, session bus, HTTP server, the program."""

import contextlib
import http.server
import json
import os
import pathlib
import queue
import random
import re
import select
import socket
import subprocess
import threading
import time


def wait_until(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def x_server():
    """An X server of our own (Xvfb); yields its display name."""
    return _running(start_xvfb)


@contextlib.contextmanager
def x_server_with_window_manager():
    """An X server of our own with a window manager (openbox) on it; yields its display."""
    with x_server() as name:
        env = {**os.environ, "DISPLAY": name}
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: "window id" in x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                env=env).stdout, what="the window manager")
            yield name
        finally:
            wm.terminate()
            wm.wait(timeout=10)


def session_bus():
    """A private D-Bus session bus; yields its address."""
    return _running(start_session_bus)


@contextlib.contextmanager
def _running(start):
    """Starts a helper process (start() gives it and what to yield) and ends it after."""
    process, value = start()
    try:
        yield value
    finally:
        process.terminate()
        process.wait(timeout=10)


def start_xvfb():
    read_end, write_end = os.pipe()
    # -noreset: by default the server resets when its last client leaves, and a client
    # connecting at that moment (the program, while a test polls for its window) is refused.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 20)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def start_session_bus():
    config = os.path.join(os.path.dirname(__file__), "session-bus.conf")
    daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                               "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        raise RuntimeError("dbus-daemon did not start")
    return daemon, address


def desktop_environment(home, display, bus_address, path=None):
    """The environment a user's desktop session hands a program: a home and XDG folders of
    its own (made here), the display and the session bus."""
    for sub in ("config", "data", "cache", "runtime"):
        (home / sub).mkdir(parents=True, exist_ok=True)
    os.chmod(home / "runtime", 0o700)
    return {
        "PATH": path or os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(home / "config"),
        "XDG_DATA_HOME": str(home / "data"),
        "XDG_CACHE_HOME": str(home / "cache"),
        "XDG_RUNTIME_DIR": str(home / "runtime"),
        "DISPLAY": display,
        "DBUS_SESSION_BUS_ADDRESS": bus_address,
        "LANG": "C.UTF-8",
        "NO_AT_BRIDGE": "1",
        # Software GL under Xvfb now and then never draws the first frame with compositing on.
        "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        # A sanitizer build's settings reach the program under test.
        **{name: os.environ[name] for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
           if name in os.environ},
    }


class HttpServer:
    """A real HTTP server on 127.0.0.1. Routes map a path to (status, headers, body) or to a
    function of the request handler; pages report back by POSTing JSON to /report."""

    def __init__(self, port=0):
        self.routes = {}
        self.requests = []  # (method, path, headers) in arrival order
        self.reports = queue.Queue()
        self.bodies = []  # (path, text) of every other POST
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _answer(self, method):
                # As a proxy the server is asked for full addresses; its own are its paths.
                if self.path.startswith(outer.origin + "/"):
                    self.path = self.path[len(outer.origin):]
                outer.requests.append((method, self.path, dict(self.headers)))
                if method == "POST" and self.path.split("?")[0] == "/report":
                    length = int(self.headers.get("Content-Length", 0))
                    outer.reports.put(json.loads(self.rfile.read(length) or b"null"))
                    self._send(204, {"Access-Control-Allow-Origin": "*"}, b"")
                    return
                route = outer.routes.get(self.path.split("?")[0])
                if method == "POST" and route is None:
                    length = int(self.headers.get("Content-Length", 0))
                    outer.bodies.append((self.path, self.rfile.read(length).decode()))
                    self._send(204, {"Access-Control-Allow-Origin": "*"}, b"")
                elif route is None:
                    self._send(404, {"Content-Type": "text/plain"}, b"not found")
                elif callable(route):
                    route(self)
                else:
                    status, headers, body = route
                    self._send(status, headers, body)

            def _send(self, status, headers, body):
                if isinstance(body, str):
                    body = body.encode()
                self.send_response(status)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                self._answer("GET")

            def do_POST(self):
                self._answer("POST")

            def do_OPTIONS(self):
                outer.requests.append(("OPTIONS", self.path, dict(self.headers)))
                self._send(204, {"Access-Control-Allow-Origin": "*",
                                 "Access-Control-Allow-Headers": "*",
                                 "Access-Control-Allow-Methods": "POST, GET"}, b"")

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        self.origin = f"http://127.0.0.1:{self.port}"

    def __enter__(self):
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    def page(self, path, html, headers=None):
        self.routes[path] = (200, {"Content-Type": "text/html; charset=utf-8", **(headers or {})},
                             html)
        return self.origin + path

    def paths(self):
        return [path for _, path, _ in self.requests]

    def wait_request(self, path, timeout=30):
        return wait_until(lambda: next((r for r in self.requests if r[1] == path), None),
                          timeout, what=f"a request for {path}")

    def report(self, timeout=30):
        try:
            return self.reports.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the page sent no report") from None


def ok(record):
    """The value of a call a page reported as settled by `outcome` (page_base/main.js)."""
    assert record["ok"], record
    return record["value"]


def fails(record):
    """The error text of such a call; failures are always plain text."""
    assert not record["ok"] and record["type"] == "string", record
    return record["error"]


def x(*argv, env):
    return subprocess.run(list(argv), env=env, capture_output=True, text=True, timeout=20)


class App:
    def __init__(self, argv, env, cwd):
        self.env = env
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self._output = None

    def wait_exit(self, timeout=30):
        out, err = self.process.communicate(timeout=timeout)
        self._output = (out, err)
        return self.process.returncode, out, err

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self._output is None:
            self._output = self.process.communicate()

    def window(self, timeout=30):
        """The id of the program's visible top-level window."""
        def find():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended: {self.process.communicate()}")
            ids = self.visible_windows()
            return ids[0] if ids else None
        return wait_until(find, timeout, what="the program's window")

    def visible_windows(self):
        """The ids of the program's visible windows, now."""
        found = x("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                  env=self.env)
        return found.stdout.split()

    def click(self, window, left, top):
        """Moves the pointer to (left, top) in the window and clicks the first button."""
        subprocess.run(["xdotool", "mousemove", "--window", window, str(left), str(top),
                        "click", "1"], env=self.env, check=True, capture_output=True, timeout=20)

    def xprop(self, window, *names):
        return x("xprop", "-id", window, *names, env=self.env).stdout

    def title(self, window):
        return x("xdotool", "getwindowname", window, env=self.env).stdout.strip()

    def dialog_of(self, dialog):
        """What makes `dialog` a dialog, as a window manager reads it: the window it is
        transient for, its type, whether it is modal, and whether it lets itself be
        minimised or maximised."""
        props = self.xprop(dialog, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                           "_MOTIF_WM_HINTS")
        parent = re.search(r"WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)", props)
        motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", props)
        flags, functions = (int(v, 0) for v in motif.group(1).split(",")[:2]) if motif else (0, 1)
        # Motif functions: 1 all but those named, 8 minimise, 16 maximise.
        allows = (lambda bit: bool(functions & bit) != bool(functions & 1)) if flags & 1 \
            else (lambda bit: True)
        return {"transient_for": str(int(parent.group(1), 16)) if parent else None,
                "dialog": "_NET_WM_WINDOW_TYPE_DIALOG" in props,
                "modal": "_NET_WM_STATE_MODAL" in props,
                "minimise": allows(8), "maximise": allows(16)}

    def geometry(self, window):
        """Inner size (width, height) in device pixels."""
        info = x("xwininfo", "-id", window, env=self.env).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return int(fields["Width"]), int(fields["Height"])

    def page_text(self, window):
        """The text the window's page shows, as a user copying all of it would get it."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, timeout=10,
                       capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"],
                       env=self.env, check=True, timeout=10)
        read = subprocess.run(["/usr/bin/python3", "-c", CLIPBOARD_TEXT], env=self.env,
                              capture_output=True, text=True, timeout=20)
        return read.stdout

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, str(path)], env=self.env, check=True,
                       timeout=30, capture_output=True)
        return path


CLIPBOARD_TEXT = """
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "")
"""


def free_port():
    """A port on 127.0.0.1 that nothing listens on (for now), below the ports the system
    hands out for outgoing connections: a connection to a closed port among those can get
    that very port as its own and connect to itself, which reads as a server that closed the
    connection instead of one that refused it."""
    low = int(pathlib.Path("/proc/sys/net/ipv4/ip_local_port_range").read_text().split()[0])
    for port in random.sample(range(max(1024, low - 12000), low), 200):
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port below the system's own range")


class CloseRequestDropped(Exception):
    """The window's process did not end after every close request: the X server (with no
    window manager) dropped them, the race the tests are tried again for once."""


def close_window(env, window, process=None):
    """Asks the window to close, as a window manager's close button does. Under Xvfb with no
    window manager even a bare GTK window now and then misses the first request, so with
    the process given the request is repeated until it ends."""
    for _ in range(3):
        _send_close(env, window)
        if process is None:
            return
        try:
            process.wait(timeout=3)
            return
        except subprocess.TimeoutExpired:
            continue
    if process.poll() is None:
        raise CloseRequestDropped(f"window {window} got three close requests and stayed")


def _send_close(env, window):
    from Xlib import X, display, protocol

    connection = display.Display(env["DISPLAY"])
    target = connection.create_resource_object("window", int(window, 0))
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    message = protocol.event.ClientMessage(window=target, client_type=protocols,
                                           data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    target.send_event(message, event_mask=X.NoEventMask)
    connection.flush()
    connection.close()


class Picture:
    """A screenshot as raw RGB pixels."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                              text=True, check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"],
                                  capture_output=True, check=True).stdout

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.raw[at:at + 3])
