"""Fixtures that run a program on the shell as a user would meet it: in its own X server, with
a private D-Bus session bus, talking to HTTP servers on 127.0.0.1, observed from outside. A
conftest imports them all and names the program `launch` starts by default (`default_binary`),
and with them the hooks that spread the tests over parallel workers."""

import json
import os
import pathlib
import subprocess

import pytest

from harness import App, HttpServer, desktop_environment, session_bus, x_server


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "slow: takes long (a real wait, or much work); started first, so that it "
                   "runs beside the others instead of holding the end of a parallel run")
    # Tests that read one run of a program share it through a class fixture and name it as
    # their xdist_group: the whole group then goes to one worker, which starts the run once.
    # A parallel run groups them so; its workers learn it from the controller (below).
    if config.getoption("dist", "no") == "load":
        config.option.dist = "loadgroup"
    if getattr(config, "workerinput", {}).get("loadgroup"):
        config.option.loadgroup = True
    _retry_only_the_known_race(config)
    _end_rerun_readers_with_their_connection()


# The one race a test is tried again for: an X server without a window manager now and then
# drops a focus change, an activation or a close request, and the xdotool command waiting for
# it (--sync) runs out of time, or the window stays after every close request. Any other
# failure fails at once; a test the race hits twice in a row fails too, as it is a fault to
# find. Every retry is listed at the end of the run.
KNOWN_RACES = [r"^subprocess\.TimeoutExpired: Command '\['xdotool'",
               r"^harness\.CloseRequestDropped: "]


def _retry_only_the_known_race(config):
    if not hasattr(config.option, "reruns"):
        return  # the rerun plugin is not loaded (-p no:rerunfailures)
    if not config.option.reruns:
        config.option.reruns = 1
    if config.option.only_rerun is None:
        config.option.only_rerun = list(KNOWN_RACES)


def pytest_terminal_summary(terminalreporter):
    """Each test that was tried again, with what failed the first time, so that a retry is
    seen in every log, a green one too."""
    if not hasattr(terminalreporter.config.option, "reruns"):
        return
    first_failures = {}
    for report in terminalreporter.stats.get("rerun", []):
        first_failures.setdefault(report.nodeid, report)
    terminalreporter.section("retries")
    if not first_failures:
        terminalreporter.line("no test was tried again")
    for nodeid, report in first_failures.items():
        terminalreporter.line(f"RETRIED {nodeid}\n  first failure: {_failure_of(report)}")


def _failure_of(report):
    """Where in the tests or the harness a report's failure came from, and its message."""
    crash = getattr(report.longrepr, "reprcrash", None)
    if crash is None:
        return str(report.longrepr).splitlines()[0]
    place = f"{crash.path}:{crash.lineno}"
    entries = getattr(getattr(report.longrepr, "reprtraceback", None), "reprentries", [])
    ours = [entry.reprfileloc for entry in entries if getattr(entry, "reprfileloc", None)
            and not pathlib.Path(entry.reprfileloc.path).is_absolute()]
    if ours:
        place = f"{ours[-1].path}:{ours[-1].lineno}"
    return f"{place}: {crash.message.splitlines()[0]}"


def _end_rerun_readers_with_their_connection():
    """pytest-rerunfailures 10 (Debian 12's) keeps a connection to each parallel worker and
    reads it a byte at a time, but not to its end: once a worker has gone, its reader spins
    on the closed socket for good, and these readers, one a worker, hold up the end of the
    run by 10 to 25 s. This can go once the plugin ends the reader itself."""
    try:
        from pytest_rerunfailures import SocketDB
    except ImportError:
        return
    if not hasattr(SocketDB, "_sock_recv"):
        return

    def receive(self, connection):
        message = b""
        while (byte := connection.recv(1)) != self.delim:
            if not byte:
                raise ConnectionResetError("the worker closed its connection")  # ends the reader
            message += byte
        return message.decode()

    SocketDB._sock_recv = receive


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    node.workerinput["loadgroup"] = node.config.getoption("dist") == "loadgroup"


def pytest_collection_modifyitems(items):
    items.sort(key=lambda item: item.get_closest_marker("slow") is None)


@pytest.fixture(scope="session")
def display():
    with x_server() as name:
        yield name


@pytest.fixture
def bus():
    with session_bus() as address:
        yield address


@pytest.fixture
def home(tmp_path):
    return tmp_path / "home"


@pytest.fixture
def user_env(display, bus, home):
    return desktop_environment(home, display, bus)


@pytest.fixture
def server():
    with HttpServer() as http:
        yield http


@pytest.fixture
def launch(user_env, tmp_path, default_binary):
    """Starts a program (by default the conftest's); every started process is ended."""
    started = []

    def start(binary=None, args=(), env=None, cwd=None):
        binary = binary or default_binary
        full_env = dict(user_env)
        full_env.update(env or {})
        full_env = {k: v for k, v in full_env.items() if v is not None}
        app = App([str(binary), *args], full_env, cwd or tmp_path)
        started.append(app)
        return app

    yield start
    for app in started:
        app.stop()


@pytest.fixture
def fake_service(user_env, tmp_path, request):
    """Starts a stand-in desktop service (a script beside the tests) on the test's session
    bus; answers a reader of the calls it logged."""
    started = []

    def start(script, *args):
        log = tmp_path / f"{script}-{len(started)}.jsonl"
        service = subprocess.Popen(
            ["/usr/bin/python3", str(request.path.parent / script), str(log), *args],
            env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": user_env["DBUS_SESSION_BUS_ADDRESS"]},
            stdout=subprocess.PIPE, text=True)
        assert service.stdout.readline().strip() == "ready"
        started.append(service)
        return lambda: [json.loads(l) for l in log.read_text().splitlines()] if log.exists() else []

    yield start
    for service in started:
        service.terminate()
        service.wait(timeout=10)
