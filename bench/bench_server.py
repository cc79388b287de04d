"""The start-up server of the bench on 127.0.0.1: serves the pages, notes when each path was
first asked for, and takes the reports pages POST to /report. Pages listed as isolated are
served cross-origin isolated, which is what gives their clocks microseconds."""

import http.server
import json
import queue
import threading
import time


class BenchServer:
    def __init__(self, pages, isolated=()):
        self.pages = pages
        self.isolated = set(isolated)
        self.arrivals = {}
        self.reports = queue.Queue()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _arrived(self):
                path = self.path.split("?")[0]
                outer.arrivals.setdefault(path, time.monotonic())
                return path

            def do_GET(self):
                path = self._arrived()
                page = outer.pages.get(path)
                if page is None:
                    self._send(404, "text/plain", b"not found")
                else:
                    isolation = {"Cross-Origin-Opener-Policy": "same-origin",
                                 "Cross-Origin-Embedder-Policy": "require-corp"}
                    self._send(200, "text/html; charset=utf-8", page.encode(),
                               isolation if path in outer.isolated else {})

            def do_POST(self):
                path = self._arrived()
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                if path == "/report":
                    outer.reports.put(json.loads(body))
                self._send(204, "text/plain", b"")

            def _send(self, status, content_type, body, headers=None):
                self.send_response(status)
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self._server.server_address[1]}"

    def __enter__(self):
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    def url(self, path):
        return self.origin + path

    def reset(self):
        self.arrivals = {}
        while not self.reports.empty():
            self.reports.get_nowait()

    def arrival(self, path):
        return self.arrivals.get(path)

    def wait_report(self, timeout):
        try:
            return self.reports.get(timeout=timeout)
        except queue.Empty:
            return None
