#!/usr/bin/python3
"""Floods of `greet` calls from a remote page: every answer right and in order, and what the
process tree's memory does from flood to flood. Not part of the test suite.

    bench/flood.py [--build BUILD_DIR] [--calls N] [--in-flight N] [--floods N]

Prints, after each flood, its time and the tree's proportional set size (PSS, MiB) read once
the page has settled, and the growth since the first flood.
"""

import argparse
import http.server
import json
import os
import pathlib
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "shell" / "tests" / "e2e"))
from harness import desktop_environment, start_session_bus, start_xvfb  # noqa: E402

PAGE = (pathlib.Path(__file__).parent / "flood_page.html").read_bytes()
SETTLE_SECONDS = 5.0


def serve(floods):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def _send(self, status, body=b"", kind="text/plain"):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            self._send(200, PAGE, "text/html") if self.path.startswith("/flood") else self._send(404)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            floods.put(json.loads(body))
            self._send(204)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def process_tree(root):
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


def pss_mib(pid):
    """The tree's PSS, and each process's by its name (the program, the engine's helpers)."""
    each = {}
    for member in process_tree(pid):
        try:
            rollup = pathlib.Path(f"/proc/{member}/smaps_rollup").read_text()
            name = pathlib.Path(f"/proc/{member}/comm").read_text().strip()
        except OSError:
            continue
        kib = next(int(line.split()[1]) for line in rollup.splitlines() if line.startswith("Pss:"))
        each[name] = each.get(name, 0) + kib / 1024
    return sum(each.values()), each


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--in-flight", type=int, default=1_000)
    parser.add_argument("--floods", type=int, default=3)
    args = parser.parse_args()

    floods = queue.Queue()
    server = serve(floods)
    xvfb, display = start_xvfb()
    bus, bus_address = start_session_bus()
    home = pathlib.Path(tempfile.mkdtemp(prefix="assistant-flood-"))
    url = (f"http://127.0.0.1:{server.server_address[1]}/flood?calls={args.calls}"
           f"&flight={args.in_flight}&floods={args.floods}")
    env = {**desktop_environment(home, display, bus_address), "STARTUP_URL": url}
    program = subprocess.Popen([str(pathlib.Path(args.build) / "native" / "assistant")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    print("| flood | calls | wrong | out of order | seconds | PSS MiB | since first | by process |")
    print("|---|---|---|---|---|---|---|---|")
    first = None
    failed = False
    try:
        for _ in range(args.floods):
            result = floods.get(timeout=600)
            time.sleep(SETTLE_SECONDS)
            pss, each = pss_mib(program.pid)
            first = pss if first is None else first
            failed |= result["wrong"] > 0 or result["outOfOrder"] > 0 or result["calls"] != args.calls
            print(f"| {result['round'] + 1} | {result['calls']} | {result['wrong']} | "
                  f"{result['outOfOrder']} | {result['ms'] / 1000:.1f} | {pss:.1f} | "
                  f"{pss - first:+.1f} | "
                  + ", ".join(f"{name} {mib:.0f}" for name, mib in sorted(each.items())) + " |",
                  flush=True)
        if program.poll() is not None:
            print(f"the program ended with status {program.returncode}")
            failed = True
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
        for process in (bus, xvfb):
            process.terminate()
        server.shutdown()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
