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
    _end_rerun_readers_with_their_connection()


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
