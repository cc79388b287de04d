"""The program's end-to-end tests start `assistant` or the program test program, built in
ASSISTANT_BUILD_DIR (by default build/), with the shell's harness and fixtures."""

import os
import pathlib
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "shell" / "tests" / "e2e"))

from fixtures import *  # noqa: E402,F401,F403  (the fixtures pytest looks up by name)

BUILD = pathlib.Path(os.environ.get("ASSISTANT_BUILD_DIR", ROOT / "build"))
ASSISTANT = BUILD / "native" / "assistant"
PROGRAM_TEST_APP = BUILD / "tests" / "e2e" / "program_test_app"


@pytest.fixture
def default_binary():
    return ASSISTANT
