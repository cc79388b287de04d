#!/usr/bin/python3
"""Starts one program three times on the bench's pages (see bench/profile.sh): under strace
for a timeline, with the dynamic loader's statistics, and under perf for a CPU profile.
Writes timeline.txt, ld-statistics.txt and perf-report.txt into OUT_DIR.

    profile_one.py OUT_DIR PROGRAM [ARG...]

"{url}" and "{home}" in an argument stand for the start-up address and the start's own home
(for a browser that takes both on its command line).
"""

import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import time

from bench import START_PAGE
from bench_session import TimedServer, desktop_session, process_tree, subject_env

LANDMARKS = [
    (re.compile(r'execve\("([^"]+)"'), lambda m: "exec " + m.group(1).rsplit("/", 1)[-1]),
    (re.compile(r"X11-unix"), lambda m: "connects to the X server"),
    (re.compile(r'sun_path="[^"]*dbus[^"]*"\}, \d+\) = 0'), lambda m: "connects to D-Bus"),
    (re.compile(r"127\.0\.0\.1"), lambda m: "connects to the start-up server"),
    (re.compile(r"(swrast|gallium|libEGL_mesa|libGLX_mesa)[^/\"]*\.so"),
     lambda m: "opens the GL driver " + m.group(0)),
    (re.compile(r"fonts\.conf"), lambda m: "reads the font configuration"),
    (re.compile(r"cookies\.sqlite"), lambda m: "opens the cookie store"),
    (re.compile(r"WebKitCache"), lambda m: "opens the disk cache"),
    (re.compile(r'"[^"]*/Cache/Cache_Data'), lambda m: "opens the disk cache"),
    (re.compile(r'"[^"]*/Cookies"'), lambda m: "opens the cookie store"),
]


def timeline(trace, loaded_at_ms):
    rows, seen, names = [], set(), {}
    lines = trace.read_text().splitlines()
    start = float(lines[0].split()[1])
    for line in lines:
        parts = line.split(None, 2)
        if len(parts) < 3 or "ENOENT" in parts[2]:
            continue
        pid, stamp, call = parts
        for pattern, describe in LANDMARKS:
            match = pattern.search(call)
            if not match:
                continue
            what = describe(match)
            if what.startswith("exec "):
                names[pid] = what[5:]
            if (pid, what) not in seen:
                seen.add((pid, what))
                rows.append(((float(stamp) - start) * 1000, names.get(pid, pid), what))
            break
    rows.append((loaded_at_ms, "server", "start-up page reports its load"))
    return "\n".join(f"{at:8.1f} ms  {who:>22}  {what}" for at, who, what in sorted(rows))


def one_start(server, env, argv, timeout=20):
    server.reset()
    argv = [a.replace("{url}", env["STARTUP_URL"]).replace("{home}", env["HOME"]) for a in argv]
    begun = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    while server.arrival("/loaded") is None and time.monotonic() - begun < timeout:
        time.sleep(0.005)
    loaded = server.arrival("/loaded")
    time.sleep(1)
    # A tracer or profiler in front ends when its program does: end the program.
    tree = process_tree(process.pid)
    target = tree[1] if argv[0] in ("strace", "perf") and len(tree) > 1 else process.pid
    os.kill(target, signal.SIGTERM)
    _, err = process.communicate(timeout=20)
    return (loaded - begun) * 1000 if loaded else float("nan"), err


def main():
    out = pathlib.Path(sys.argv[1])
    program = sys.argv[2:]
    with desktop_session() as (display, address), TimedServer() as server, \
            tempfile.TemporaryDirectory() as tmp:
        start_url = server.timed_page("/start", START_PAGE)
        server.timed("/loaded", status=204)

        def env(n):
            return {**subject_env(pathlib.Path(tmp) / str(n), display, address),
                    "STARTUP_URL": start_url}
        one_start(server, env(0), program)  # warms the file cache

        trace = out / "strace.txt"
        loaded, _ = one_start(server, env(1), [
            "strace", "-f", "--seccomp-bpf", "-ttt", "-e", "trace=execve,connect,openat",
            "-o", str(trace), *program])
        (out / "timeline.txt").write_text(timeline(trace, loaded) + "\n")

        _, err = one_start(server, {**env(2), "LD_DEBUG": "statistics"}, program)
        stats = [l for l in err.splitlines() if "startup time" in l or "relocation" in l]
        _, err_now = one_start(server, {**env(3), "LD_DEBUG": "statistics",
                                        "LD_BIND_NOW": "1"}, program)
        stats += ["", "with LD_BIND_NOW=1:"]
        stats += [l for l in err_now.splitlines() if "startup time" in l]
        (out / "ld-statistics.txt").write_text("\n".join(stats) + "\n")

        data = out / "perf.data"
        one_start(server, env(4), ["perf", "record", "-q", "-F", "999", "-g", "-o", str(data),
                                   "--", *program])
        report = subprocess.run(["perf", "report", "-i", str(data), "--no-children",
                                 "--sort", "comm,dso", "--stdio", "-g", "none"],
                                capture_output=True, text=True).stdout
        (out / "perf-report.txt").write_text(report)
    for name in ("timeline.txt", "ld-statistics.txt"):
        print(f"== {name}\n{(out / name).read_text()}")
    print("== perf-report.txt (head)\n" + "\n".join(
        l for l in (out / "perf-report.txt").read_text().splitlines()[:40] if l.strip()))


if __name__ == "__main__":
    main()
