#!/usr/bin/python3
"""Where a `greet` round trip's time goes, against the raw script-message echo (see
bench/profile.sh): each subject runs the bench's greet page pinned to one CPU, and `perf`
samples that CPU for a while in the middle of the 10,000 sequential calls. Writes
greet-profile.txt into OUT_DIR: per subject, microseconds per call by process and library.
With `payloads`, the page makes 40 round trips of a 15 MiB name instead, and the file is
payloads-profile.txt.

    profile_greet.py OUT_DIR BUILD_DIR [payloads]
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

from bench import GREET_PAGE, TIMEOUT_SECONDS, stop

LARGE_GREET_PAGE = (pathlib.Path(__file__).parent / "large_greet_page.html").read_text()
from bench_session import TimedServer, desktop_session, subject_env

SAMPLE_SECONDS = 1.5
WARM_UP_SECONDS = 1.0  # after the page arrived: the 500 warm-up calls are over by then


def profile(argv, cpu, out, server, env):
    server.reset()
    process = subprocess.Popen(["taskset", "-c", str(cpu), *argv], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while server.arrival("/greet") is None and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(WARM_UP_SECONDS)
        subprocess.run(["perf", "record", "-q", "-C", str(cpu), "-F", "4999", "-o", str(out),
                        "--", "sleep", str(SAMPLE_SECONDS)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = server.report(TIMEOUT_SECONDS * 4)
    finally:
        stop(process)
    return len(report["seq"]) / report["seqTotal"] * 1000


def breakdown(data, calls_per_second, top=14):
    """Rows of (µs per call, process, library), largest first."""
    text = subprocess.run(["perf", "report", "-i", str(data), "--no-children", "--sort",
                           "comm,dso", "--stdio", "-g", "none"], capture_output=True, text=True,
                          check=True).stdout
    rows = []
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].endswith("%"):
            share = float(parts[0][:-1]) / 100
            rows.append((share * 1e6 / calls_per_second, parts[1], " ".join(parts[2:])))
    return rows[:top]


def main():
    out, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    large = sys.argv[3:] == ["payloads"]
    page, kind = (LARGE_GREET_PAGE, "payloads") if large else (GREET_PAGE, "greet")
    cpu = sorted(os.sched_getaffinity(0))[-1]
    subjects = {"assistant greet": [str(build / "native" / "assistant")],
                "raw echo": [str(build / "bench" / "bare_webview")]}
    lines = []
    with desktop_session() as (display, bus), TimedServer() as server, \
            tempfile.TemporaryDirectory() as tmp:
        url = server.timed_page("/greet", page, isolated=True)
        for n, (name, argv) in enumerate(subjects.items()):
            env = {**subject_env(pathlib.Path(tmp) / str(n), display, bus), "STARTUP_URL": url}
            data = out / f"{kind}-{n}.data"
            rate = profile(argv, cpu, data, server, env)
            lines += [f"## {name}: {rate:.0f} sequential calls/s, {1e6 / rate:.0f} µs a call",
                      "", "| µs a call | process | library |", "|---:|---|---|"]
            lines += [f"| {us:.1f} | {comm} | {dso} |" for us, comm, dso in
                      breakdown(data, rate)]
            lines.append("")
    (out / f"{kind}-profile.txt").write_text("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
