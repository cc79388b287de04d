#!/usr/bin/python3
"""Start-up and memory of `assistant` against a bare GTK + WebKitGTK window loading the same
page, in the same run and on the same X server. Prints medians and their ratios.

    bench/startup.py [--runs N] [--build BUILD_DIR]

Measured: from process start to the start-up page's request reaching the server, and to
that page reporting it has loaded; then the resident memory of the program and its engine
processes once the page is shown.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import HttpServer, start_session_bus, start_xvfb  # noqa: E402

PAGE = """<!doctype html><title>bench</title><p>start page</p>
<script>addEventListener("load", () => fetch("/loaded", { method: "POST", body: "x" }));</script>"""


def rss_kib(pid):
    """Resident memory of a process and all its descendants."""
    total = 0
    children = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pid)], capture_output=True,
                              text=True).stdout.split()
    try:
        for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                total += int(line.split()[1])
    except FileNotFoundError:
        return 0
    return total + sum(rss_kib(int(child)) for child in children)


def one_run(binary, env, server):
    server.requests.clear()
    server.bodies.clear()
    start = time.monotonic()
    process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    requested = loaded = None
    deadline = start + 30
    while time.monotonic() < deadline and loaded is None:
        if requested is None and any(p == "/start" for _, p, _ in server.requests):
            requested = time.monotonic() - start
        if any(p == "/loaded" for p, _ in server.bodies):
            loaded = time.monotonic() - start
        time.sleep(0.002)
    time.sleep(0.5)
    memory = rss_kib(process.pid)
    process.terminate()
    process.wait(timeout=10)
    if loaded is None:
        raise RuntimeError(f"{binary}: the page never loaded")
    return requested, loaded, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--build", default=str(ROOT / "build"))
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    programs = {"bare engine": build / "bench" / "bare_webview",
                "assistant": build / "native" / "assistant"}

    xvfb, display = start_xvfb()
    bus, address = start_session_bus()
    try:
        with HttpServer() as server, tempfile.TemporaryDirectory() as home:
            url = server.page("/start", PAGE)
            env = {"PATH": os.environ["PATH"], "HOME": home, "DISPLAY": display,
                   "DBUS_SESSION_BUS_ADDRESS": address, "STARTUP_URL": url, "NO_AT_BRIDGE": "1",
                   "XDG_DATA_HOME": home + "/data", "XDG_CACHE_HOME": home + "/cache",
                   "XDG_CONFIG_HOME": home + "/config"}
            results = {name: [] for name in programs}
            for _ in range(args.runs):  # interleaved, so machine noise hits both alike
                for name, binary in programs.items():
                    results[name].append(one_run(str(binary), env, server))
    finally:
        bus.terminate()
        xvfb.terminate()

    medians = {name: [statistics.median(r[i] for r in runs) for i in range(3)]
               for name, runs in results.items()}
    print(f"{'':12} {'request ms':>11} {'loaded ms':>10} {'memory MiB':>11}")
    for name, (requested, loaded, memory) in medians.items():
        print(f"{name:12} {requested * 1000:11.1f} {loaded * 1000:10.1f} {memory / 1024:11.1f}")
    base, ours = medians["bare engine"], medians["assistant"]
    print(f"{'ratio':12} {ours[0] / base[0]:11.2f} {ours[1] / base[1]:10.2f} "
          f"{ours[2] / base[2]:11.2f}")


if __name__ == "__main__":
    main()
