"""What the bench's scripts share: the desktop session they start their subjects in (the
end-to-end harness's X server and session bus), the environment a subject gets, a subject's
process tree, and the harness's HTTP server noting when each page was first asked for."""

import contextlib
import os
import pathlib
import queue
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "shell" / "tests" / "e2e"))
from harness import HttpServer, desktop_environment, session_bus, x_server  # noqa: E402


@contextlib.contextmanager
def desktop_session():
    """An X server (Xvfb, software GL only) and a session bus; yields (display, bus address)."""
    with x_server() as display, session_bus() as bus_address:
        yield display, bus_address


def subject_env(home, display, bus_address):
    env = desktop_environment(home, display, bus_address)
    # The harness's tests pin the engine's compositing mode; a subject chooses its own.
    env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
    return env


def process_tree(root):
    """The pid `root` and all its descendants, parents before children."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = pathlib.Path(f"/proc/{entry}/stat").read_text()
            except OSError:
                continue
            parents[int(entry)] = int(stat[stat.rfind(")") + 2:].split()[1])
    tree = [root]
    for pid in tree:
        tree.extend(child for child, parent in parents.items() if parent == pid)
    return tree


class TimedServer(HttpServer):
    """The harness's server on 127.0.0.1; `timed` paths note when they were first asked for."""

    def __init__(self):
        super().__init__()
        self.arrivals = {}

    def timed(self, path, body=b"", status=200, headers=None):
        answer_headers = {"Cache-Control": "no-store", **(headers or {})}

        def answer(handler):
            self.arrivals.setdefault(path, time.monotonic())
            handler.rfile.read(int(handler.headers.get("Content-Length", 0)))
            handler._send(status, answer_headers, body)

        self.routes[path] = answer
        return self.origin + path

    def timed_page(self, path, html, isolated=False):
        # Cross-origin isolation is what gives a page's clock microseconds.
        isolation = {"Cross-Origin-Opener-Policy": "same-origin",
                     "Cross-Origin-Embedder-Policy": "require-corp"} if isolated else {}
        return self.timed(path, html.encode(),
                          headers={"Content-Type": "text/html; charset=utf-8", **isolation})

    def reset(self):
        self.arrivals = {}
        self.requests.clear()
        while True:
            try:
                self.reports.get_nowait()
            except queue.Empty:
                return

    def arrival(self, path):
        return self.arrivals.get(path)
