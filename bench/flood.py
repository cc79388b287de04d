#!/usr/bin/python3
"""Floods of `greet` calls from a remote page: every answer right and in order, and what the
process tree's memory does from flood to flood. Not part of the test suite.

    bench/flood.py [--build BUILD_DIR] [--calls N] [--in-flight N] [--floods N]

Prints, after each flood, its time and the tree's proportional set size (PSS, MiB) read once
the page has settled, and the growth since the first flood.
"""

import argparse
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

from bench_session import ROOT, TimedServer, desktop_session, process_tree, subject_env

PAGE = (pathlib.Path(__file__).parent / "flood_page.html").read_text()
SETTLE_SECONDS = 5.0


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


def report_floods(server, program, args):
    """Prints a row after each flood; whether any answer was wrong or the program ended."""
    print("| flood | calls | wrong | out of order | seconds | PSS MiB | since first | by process |")
    print("|---|---|---|---|---|---|---|---|")
    first = None
    failed = False
    for _ in range(args.floods):
        result = server.report(timeout=600)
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
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--in-flight", type=int, default=1_000)
    parser.add_argument("--floods", type=int, default=3)
    args = parser.parse_args()

    with desktop_session() as (display, bus_address), TimedServer() as server, \
            tempfile.TemporaryDirectory(prefix="assistant-flood-") as home:
        server.timed_page("/flood", PAGE)
        url = f"{server.origin}/flood?calls={args.calls}&flight={args.in_flight}&floods={args.floods}"
        env = {**subject_env(pathlib.Path(home), display, bus_address), "STARTUP_URL": url}
        program = subprocess.Popen([str(pathlib.Path(args.build) / "native" / "assistant")],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            failed = report_floods(server, program, args)
        finally:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
