#!/usr/bin/python3
"""Start-up, memory and command round trips of `assistant` side by side with the bare-engine
baselines and a browser's app mode, in one run. Started by bench/run.sh, which puts it in a
network namespace of its own with only loopback; see bench/README.md for how to read it.

    bench/bench.py [--rounds N] [--greet-rounds N] [--payload-rounds N] [--build BUILD_DIR]
                   [--only startup|network|greet|payloads]
"""

import argparse
import os
import pathlib
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from bench_session import ROOT, TimedServer, desktop_session, process_tree, subject_env
from distant import DelayRelay, TestAuthority, add_intranet_routes, serve_tls
from screen_watch import ScreenWatch

# The loading page's grey, and the start-up page's own colour: the first drawn frame is the
# first time either shows on screen.
LOADING_GREY = (0x80, 0x80, 0x80)
START_BLUE = (0x33, 0x66, 0xCC)
START_PAGE = """<!doctype html><html><head><title>bench</title>
<style>html,body{margin:0;height:100%;background:#3366cc}</style></head>
<body><p>start page</p>
<script>addEventListener("load", () => fetch("/loaded", { method: "POST", body: "x" }));</script>
</body></html>"""
GREET_PAGE = (pathlib.Path(__file__).parent / "greet_page.html").read_text()
PAYLOAD_PAGE = (pathlib.Path(__file__).parent / "payload_page.html").read_text()
PAYLOAD_SIZES = ("1", "4", "15")
SETTLE_SECONDS = 3.0  # memory is read this long after the page reported its load
TIMEOUT_SECONDS = 30.0


class Subject:
    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env or {}


def subjects(build, home_of_round):
    bare = str(build / "bench" / "bare_webview")
    chromium = [shutil.which("chromium") or "/usr/bin/chromium"]
    if os.geteuid() == 0:
        chromium.append("--no-sandbox")  # the browser refuses to run as root with its sandbox

    def chromium_argv(url):
        return chromium + [f"--app={url}", f"--user-data-dir={home_of_round()}/chromium",
                           "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync",
                           "--window-size=600,700"]

    return {
        "assistant": Subject("assistant", lambda url: [str(build / "native" / "assistant")]),
        # The user's override of the rendering policy: what the program costs without it.
        "assistant, compositing forced": Subject(
            "assistant, compositing forced", lambda url: [str(build / "native" / "assistant")],
            {"WEBKIT_FORCE_COMPOSITING_MODE": "1"}),
        "(a) bare, direct": Subject("(a) bare, direct", lambda url: [bare]),
        "(b) bare, two-step": Subject("(b) bare, two-step", lambda url: [bare, "two-step"]),
        # The engine's own floor in the mode the program's policy picks here.
        "(b) bare, two-step, compositing off": Subject(
            "(b) bare, two-step, compositing off", lambda url: [bare, "two-step"],
            {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}),
        "chromium --app": Subject("chromium --app", chromium_argv),
    }


def tree_memory(build, pid):
    out = subprocess.run([str(build / "bench" / "tree_memory"), str(pid)], capture_output=True,
                         text=True, check=True).stdout
    fields = dict(item.split("=") for item in out.split())
    return int(fields["distinct_kib"]) / 1024, int(fields["pss_kib"]) / 1024


def stop(process):
    tree = process_tree(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    for pid in tree[1:]:  # helpers that outlived the program, by the ids we saw
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def launch(build, subject, url, env, pin_cpu=None):
    argv = [str(build / "bench" / "subreaper")] + subject.argv(url)
    if pin_cpu is not None:
        argv = ["taskset", "-c", str(pin_cpu)] + argv
    return subprocess.Popen(argv, env={**env, "STARTUP_URL": url, **subject.env}, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def startup_round(build, subject, server, screen, env, origin=None, path="/start"):
    """One start on `path`, asked for at `origin` (the server's own, or a relay's before it)."""
    server.reset()
    url = (origin or server.origin) + path
    start = time.monotonic()
    process = launch(build, subject, url, env)
    frame = None
    try:
        deadline = start + TIMEOUT_SECONDS
        while time.monotonic() < deadline and (frame is None or server.arrival("/loaded") is None):
            if frame is None and screen.shows_any((LOADING_GREY, START_BLUE)):
                frame = time.monotonic()
            time.sleep(0.002)
        loaded = server.arrival("/loaded")
        if loaded is None or frame is None:
            raise RuntimeError(f"{subject.name}: the start-up page never loaded or showed")
        time.sleep(SETTLE_SECONDS)
        distinct, pss = tree_memory(build, process.pid)
    finally:
        stop(process)
    return {"request": (server.arrival(path) - start) * 1000, "frame": (frame - start) * 1000,
            "load": (loaded - start) * 1000, "distinct": distinct, "pss": pss}


def greet_round(build, subject, server, env, pin_cpu):
    server.reset()
    process = launch(build, subject, server.origin + "/greet", env, pin_cpu)
    try:
        return server.report(TIMEOUT_SECONDS * 4)
    except AssertionError:
        raise RuntimeError(f"{subject.name}: the greet page sent no report") from None
    finally:
        stop(process)


def payload_round(build, subject, server, env):
    """The payload page's timings, and the tree's memory before (2.5 s after its mark) and 3 s
    after its 20 calls of 15 MiB."""
    server.reset()
    process = launch(build, subject, server.origin + "/payloads", env)
    try:
        deadline = time.monotonic() + TIMEOUT_SECONDS * 4
        while server.arrival("/mark") is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if server.arrival("/mark") is None:
            raise RuntimeError(f"{subject.name}: the payload page never reached its mark")
        # Late in the page's 3 s pause: the program gives memory back 1 s after large calls.
        time.sleep(2.5)
        before = tree_memory(build, process.pid)[0]
        try:
            report = server.report(TIMEOUT_SECONDS * 4)
        except AssertionError:
            raise RuntimeError(f"{subject.name}: the payload page sent no report") from None
        time.sleep(SETTLE_SECONDS)
        report["memory"] = (before, tree_memory(build, process.pid)[0])
        return report
    finally:
        stop(process)


def with_one_retry(run, *args):
    """A subject that now and then goes silent on a shared machine costs its round one more
    try, not the whole run; a second silence still ends it."""
    try:
        return run(*args)
    except RuntimeError as error:
        print(f"{error}; trying that round once more", file=sys.stderr)
        return run(*args)


# The rows that model what users meet: a start on the same home as the day before, and a
# company server a VPN away, plain and behind TLS; with the engine's floor in the mode the
# program picks here and the browser's app mode beside the program.
NETWORK_SUBJECTS = ("assistant", "(b) bare, two-step, compositing off", "chromium --app")
NETWORK_SCENARIOS = ("warm, loopback", "cold, 40 ms away", "cold, 40 ms away, TLS")


def trust_for_the_engine(authority, scratch):
    """The engine trusts what the system's bundle trusts: inside the bench's own mount namespace
    that bundle is replaced by one that adds the test authority, for this run alone."""
    system_bundle = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")
    bundle = scratch / "ca-certificates.crt"
    bundle.write_bytes(system_bundle.read_bytes() + b"\n" + authority.ca.read_bytes())
    subprocess.run(["mount", "--bind", str(bundle), str(system_bundle)], check=True)


def trust_for_chromium(authority, home):
    """Chromium trusts the authorities of the user's own certificate database in the home."""
    database = home / ".pki" / "nssdb"
    database.mkdir(parents=True, exist_ok=True)
    certutil = ["certutil", "-d", f"sql:{database}"]
    subprocess.run(certutil + ["-N", "--empty-password"], check=True, capture_output=True)
    subprocess.run(certutil + ["-A", "-t", "C,,", "-n", "bench test authority", "-i",
                               str(authority.ca)], check=True, capture_output=True)


def network_rounds(args, build, catalogue, screen, display, bus_address, scratch, fresh_home,
                   current_home, plain_server):
    """The warm and distant rows: {scenario: {subject: [round results]}}."""
    results = {}
    authority = TestAuthority(scratch / "authority")
    trust_for_the_engine(authority, scratch)
    add_intranet_routes(plain_server)
    with TimedServer() as tls_server:
        serve_tls(tls_server, authority.server_context())
        tls_server.timed("/loaded", status=204)
        add_intranet_routes(tls_server)
        relays = {"plain": DelayRelay(plain_server.port), "tls": DelayRelay(tls_server.port)}
        warm_homes = {}
        try:
            for scenario in NETWORK_SCENARIOS:
                tls = scenario.endswith("TLS")
                server = tls_server if tls else plain_server
                if scenario.startswith("warm"):
                    origin = plain_server.origin
                else:
                    relay = relays["tls" if tls else "plain"]
                    origin = f"{'https' if tls else 'http'}://127.0.0.1:{relay.port}"
                for round_number in range(args.rounds + 1):  # round 0 primes and is dropped
                    names = list(NETWORK_SUBJECTS)
                    names = names[round_number % len(names):] + names[:round_number % len(names)]
                    for name in names:
                        if scenario.startswith("warm"):
                            home = warm_homes.get(name) or warm_homes.setdefault(name,
                                                                                 fresh_home())
                            current_home[0] = home
                        else:
                            home = fresh_home()
                        env = subject_env(home, display, bus_address)
                        if tls and name.startswith("chromium"):
                            trust_for_chromium(authority, home)
                        result = with_one_retry(startup_round, build, catalogue[name], server,
                                                screen, env, origin, "/app")
                        if round_number > 0:
                            results.setdefault(scenario, {}).setdefault(name, []).append(result)
                    print(f"{scenario} round {round_number} done", file=sys.stderr)
        finally:
            for relay in relays.values():
                relay.close()
    return results


def lower_quartile(values):
    return statistics.quantiles(values, n=4, method="inclusive")[0]


def print_network(cold, network, rounds):
    print(f"\nWhat users meet: medians and lower quartiles (q1) of {rounds} rounds (one priming "
          "round dropped). Cold, loopback: the start page of the table above; the other rows: "
          "an intranet page with two style sheets and three scripts of 48 KiB, the page "
          "revalidated (ETag, max-age=0) and the assets kept a year; 40 ms away: behind a relay "
          "adding a 40 ms round trip to every exchange and one to each connection's start.\n")
    scenarios = {"cold, loopback": {n: cold[n] for n in NETWORK_SUBJECTS if n in cold}}
    scenarios.update(network)
    print("| scenario | subject | first request ms | q1 | load ms | q1 | distinct MiB |")
    print("|---|---|---:|---:|---:|---:|---:|")
    figures = {}
    for scenario, subjects_rows in scenarios.items():
        for name, rows in subjects_rows.items():
            request = [r["request"] for r in rows]
            load = [r["load"] for r in rows]
            f = {"request": statistics.median(request), "request_q1": lower_quartile(request),
                 "load": statistics.median(load), "load_q1": lower_quartile(load),
                 "distinct": statistics.median(r["distinct"] for r in rows)}
            figures[(scenario, name)] = f
            print(f"| {scenario} | {name} | {f['request']:.0f} | {f['request_q1']:.0f} | "
                  f"{f['load']:.0f} | {f['load_q1']:.0f} | {f['distinct']:.1f} |")
    print("\n| scenario | ratio | first request | q1 | load | q1 | distinct |")
    print("|---|---|---:|---:|---:|---:|---:|")
    keys = ("request", "request_q1", "load", "load_q1", "distinct")
    for scenario in scenarios:
        ours = figures.get((scenario, "assistant"))
        for base in ("chromium --app", "(b) bare, two-step, compositing off"):
            theirs = figures.get((scenario, base))
            if ours and theirs:
                cells = " | ".join(f"{ours[k] / theirs[k]:.2f}" for k in keys)
                print(f"| {scenario} | assistant / {base} | {cells} |")


def median_of(rows, key):
    return statistics.median(row[key] for row in rows)


def print_startup(results, rounds):
    print(f"\nStart-up and memory: medians of {rounds} rounds (one warm-up round dropped), "
          "subjects rotated round by round.\n")
    keys = ["request", "frame", "load", "distinct", "pss"]
    medians = {name: {k: median_of(rows, k) for k in keys} for name, rows in results.items()}
    print("| subject | first request ms | first frame ms | load ms | distinct MiB | PSS MiB |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, m in medians.items():
        print(f"| {name} | {m['request']:.0f} | {m['frame']:.0f} | {m['load']:.0f} | "
              f"{m['distinct']:.1f} | {m['pss']:.1f} |")
    print("\n| ratio | first request | first frame | load | distinct | PSS |")
    print("|---|---:|---:|---:|---:|---:|")
    for name in medians:
        if name.startswith("assistant"):
            for base in ("chromium --app", "(b) bare, two-step",
                         "(b) bare, two-step, compositing off"):
                if base in medians and all(medians[base].values()):
                    cells = " | ".join(f"{medians[name][k] / medians[base][k]:.2f}" for k in keys)
                    print(f"| {name} / {base} | {cells} |")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * fraction))]


def print_greet(results, rounds):
    print(f"\nCommand round trips from a remote page: medians of {rounds} rounds; each round "
          "10,000 sequential awaits, then 1,000 in flight at once.\n")
    print("| subject | CPUs | sequential calls/s | p50 µs | p99 µs | "
          "in flight calls/s | p50 µs | p99 µs |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    summary = {}
    for (name, pinned), reports in results.items():
        row = {
            "seq_rate": statistics.median(len(r["seq"]) / r["seqTotal"] * 1000 for r in reports),
            "seq_p50": statistics.median(percentile(r["seq"], 0.5) for r in reports) * 1000,
            "seq_p99": statistics.median(percentile(r["seq"], 0.99) for r in reports) * 1000,
            "fly_rate": statistics.median(len(r["flight"]) / r["flightTotal"] * 1000
                                          for r in reports),
            "fly_p50": statistics.median(percentile(r["flight"], 0.5) for r in reports) * 1000,
            "fly_p99": statistics.median(percentile(r["flight"], 0.99) for r in reports) * 1000,
        }
        summary[(name, pinned)] = row
        print(f"| {name} | {'one (taskset)' if pinned else 'all'} | {row['seq_rate']:.0f} | "
              f"{row['seq_p50']:.0f} | {row['seq_p99']:.0f} | {row['fly_rate']:.0f} | "
              f"{row['fly_p50']:.0f} | {row['fly_p99']:.0f} |")
    for pinned in (False, True):
        ours, raw = summary.get(("assistant greet", pinned)), summary.get(("raw echo", pinned))
        if ours and raw:
            print(f"| greet / raw | {'one' if pinned else 'all'} | "
                  f"{ours['seq_rate'] / raw['seq_rate']:.2f} | | | "
                  f"{ours['fly_rate'] / raw['fly_rate']:.2f} | | |")


def print_payloads(results, rounds):
    print(f"\nLarge payloads from a remote page: medians of {rounds} rounds of 7 calls each; a "
          "string there and back, bytes one way (the raw echo is given no bytes: see "
          "bench/README.md).\n")
    print("| MiB | string: greet ms | raw ms | greet / raw | bytes one way: greet ms | "
          "bytes one way / string round trip |")
    print("|---:|---:|---:|---:|---:|---:|")
    median = lambda name, size, kind: statistics.median(
        statistics.median(r[size][kind]) for r in results[name])
    for size in PAYLOAD_SIZES:
        ours, raw = median("assistant", size, "string"), median("raw echo", size, "string")
        bytes_one_way = median("assistant", size, "bytes")
        print(f"| {size} | {ours:.1f} | {raw:.1f} | {ours / raw:.2f} | {bytes_one_way:.1f} | "
              f"{bytes_one_way / ours:.2f} |")
    print("\n| subject | distinct MiB before 20 calls of 15 MiB | 3 s after | growth MiB |")
    print("|---|---:|---:|---:|")
    for name, reports in results.items():
        before = statistics.median(r["memory"][0] for r in reports)
        after = statistics.median(r["memory"][1] for r in reports)
        print(f"| {name} | {before:.1f} | {after:.1f} | {after - before:+.1f} |")


def print_assets(build):
    print("\nAsset `get` per built-in entry (decompressed on every call), 20,000 calls each.\n")
    print("| entry | stored bytes | plain bytes | median µs | p99 µs |")
    print("|---|---:|---:|---:|---:|")
    out = subprocess.run([str(build / "bench" / "asset_get")], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        key, stored, plain, median, p99 = line.split()
        print(f"| `{key}` | {stored} | {plain} | {median} | {p99} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--greet-rounds", type=int, default=5)
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--only", choices=("startup", "network", "greet", "payloads"))
    parser.add_argument("--payload-rounds", type=int, default=3)
    args = parser.parse_args()
    if [name for _, name in socket.if_nameindex()] != ["lo"]:
        sys.exit("bench.py runs in a network namespace with only loopback: use bench/run.sh")
    if os.environ.get("BENCH_OWN_MOUNTS") != "1":
        sys.exit("bench.py runs in a mount namespace of its own: use bench/run.sh")
    build = pathlib.Path(args.build)

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="assistant-bench-"))
    counter = iter(range(1 << 30))
    current_home = [scratch]

    def fresh_home():
        current_home[0] = scratch / f"home-{next(counter)}"
        return current_home[0]

    startup = {}
    network = {}
    greet = {}
    payloads = {}
    try:
        with desktop_session() as (display, bus_address), TimedServer() as server:
            server.timed_page("/start", START_PAGE)
            server.timed("/loaded", status=204)
            server.timed_page("/greet", GREET_PAGE, isolated=True)
            server.timed_page("/payloads", PAYLOAD_PAGE, isolated=True)
            server.timed("/mark", status=204)
            screen = ScreenWatch(display)
            catalogue = subjects(build, lambda: current_home[0])
            start_up_rounds = 0 if args.only in ("network", "greet", "payloads") else args.rounds + 1
            for round_number in range(start_up_rounds):  # round 0 warms caches and is dropped
                # Rotate the order too, so no subject always follows the same one.
                names = list(catalogue)
                names = names[round_number % len(names):] + names[:round_number % len(names)]
                for name in names:
                    env = subject_env(fresh_home(), display, bus_address)
                    result = with_one_retry(startup_round, build, catalogue[name], server,
                                            screen, env)
                    if round_number > 0:
                        startup.setdefault(name, []).append(result)
                print(f"start-up round {round_number} done", file=sys.stderr)

            if args.only in (None, "startup", "network"):
                network = network_rounds(args, build, catalogue, screen, display, bus_address,
                                         scratch, fresh_home, current_home, server)

            if args.only in (None, "greet", "payloads"):
                for round_number in range(args.payload_rounds):
                    for name, subject in (("assistant", catalogue["assistant"]),
                                          ("raw echo", catalogue["(a) bare, direct"])):
                        env = subject_env(fresh_home(), display, bus_address)
                        payloads.setdefault(name, []).append(
                            with_one_retry(payload_round, build, subject, server, env))
                    print(f"payload round {round_number} done", file=sys.stderr)

            if args.only in (None, "greet"):
                cpu = sorted(os.sched_getaffinity(0))[-1]
                greeters = {"assistant greet": catalogue["assistant"],
                            "raw echo": catalogue["(a) bare, direct"]}
                for round_number in range(args.greet_rounds + 1):
                    for pinned in (False, True):
                        for name, subject in greeters.items():
                            env = subject_env(fresh_home(), display, bus_address)
                            report = with_one_retry(greet_round, build, subject, server, env,
                                                    cpu if pinned else None)
                            if round_number > 0:
                                greet.setdefault((name, pinned), []).append(report)
                    print(f"greet round {round_number} done", file=sys.stderr)
            screen.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print_machine()
    if startup:
        print_startup(startup, args.rounds)
    if network:
        print_network(startup, network, args.rounds)
    if greet:
        print_greet(greet, args.greet_rounds)
    if payloads:
        print_payloads(payloads, args.payload_rounds)
    if greet:
        print_assets(build)


def print_machine():
    model = next((line.split(":", 1)[1].strip()
                  for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines()
                  if line.startswith("model name")), "unknown CPU")
    chromium = subprocess.run([shutil.which("chromium") or "chromium", "--version"],
                              capture_output=True, text=True).stdout.strip()
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True,
                            text=True).stdout.strip()
    print(f"Machine: {model}, {os.cpu_count()} CPUs, kernel {os.uname().release}; "
          f"WebKitGTK {webkit}; {chromium}; Xvfb (software GL).")


if __name__ == "__main__":
    main()
