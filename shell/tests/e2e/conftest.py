"""The shell's end-to-end tests start its test program, built in SHELL_BUILD_DIR (by default
the shell's own build folder, shell/build)."""

import os
import pathlib

import pytest

from fixtures import *  # noqa: F401,F403  (the fixtures pytest looks up by name)

SHELL_ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("SHELL_BUILD_DIR", SHELL_ROOT / "build"))
SHELL_TEST_APP = BUILD / "tests" / "e2e" / "shell_test_app"


@pytest.fixture
def default_binary():
    return SHELL_TEST_APP
