"""Fixtures that run the real program as a user would meet it: in its own X server, with a
private D-Bus session bus, talking to HTTP servers on 127.0.0.1, observed from outside."""

import os
import pathlib

import pytest

from harness import App, HttpServer, desktop_environment, start_session_bus, start_xvfb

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
    return tmp_path / "home"


@pytest.fixture
def user_env(display, session_bus, home):
    return desktop_environment(home, display, session_bus)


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
