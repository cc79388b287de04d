"""Fixtures that run the real program as a user would meet it: in its own X server, with a
private D-Bus session bus, talking to HTTP servers on 127.0.0.1, observed from outside."""

import os
import pathlib
import subprocess

import pytest

from harness import App, HttpServer, start_session_bus, start_xvfb

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("ASSISTANT_BUILD_DIR", ROOT / "build"))
ASSISTANT = BUILD / "native" / "assistant"
SHELL_TEST_APP = BUILD / "tests" / "e2e" / "shell_test_app"


@pytest.fixture(scope="session")
def display():
    server, name = start_xvfb()
    yield name
    server.terminate()
    server.wait(timeout=10)


@pytest.fixture
def session_bus():
    daemon, address = start_session_bus()
    yield address
    daemon.terminate()
    daemon.wait(timeout=10)


@pytest.fixture
def home(tmp_path):
    """A fresh user: home and XDG folders of its own."""
    home = tmp_path / "home"
    for sub in ("config", "data", "cache", "runtime"):
        (home / sub).mkdir(parents=True)
    os.chmod(home / "runtime", 0o700)
    return home


@pytest.fixture
def user_env(display, session_bus, home):
    """The environment a user's desktop session would hand the program."""
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(home / "config"),
        "XDG_DATA_HOME": str(home / "data"),
        "XDG_CACHE_HOME": str(home / "cache"),
        "XDG_RUNTIME_DIR": str(home / "runtime"),
        "DISPLAY": display,
        "DBUS_SESSION_BUS_ADDRESS": session_bus,
        "LANG": "C.UTF-8",
        "NO_AT_BRIDGE": "1",
        # Software GL under Xvfb now and then never draws the first frame with compositing on.
        "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
    }


@pytest.fixture
def server():
    with HttpServer() as http:
        yield http


@pytest.fixture
def launch(user_env, tmp_path):
    """Starts the program (or the shell test program); every started process is ended."""
    started = []

    def start(binary=ASSISTANT, args=(), env=None, cwd=None):
        full_env = dict(user_env)
        full_env.update(env or {})
        full_env = {k: v for k, v in full_env.items() if v is not None}
        app = App([str(binary), *args], full_env, cwd or tmp_path)
        started.append(app)
        return app

    yield start
    for app in started:
        app.stop()
