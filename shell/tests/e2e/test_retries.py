"""Which failures the end-to-end tests are tried again for, and that each retry is listed at
the end of the run: a small suite run by pytest as the test command runs the real ones."""

import pathlib
import subprocess
import sys

import pytest

HERE = pathlib.Path(__file__).resolve().parent

CONFTEST = f"""
import sys
sys.path.insert(0, {str(HERE)!r})
from fixtures import *  # noqa: F401,F403
"""

# Each test counts its tries in a file beside it; the race is a focus change that never came.
SUITE = """
import pathlib
import subprocess

def tries(name):
    counter = pathlib.Path(__file__).with_name(name + ".tries")
    counter.write_text(str(int(counter.read_text() if counter.exists() else "0") + 1))
    return int(counter.read_text())

def race():
    raise subprocess.TimeoutExpired(["xdotool", "windowfocus", "--sync", "4194305"], 10)

def test_race_once():
    if tries("race_once") == 1:
        race()

def test_race_twice():
    tries("race_twice")
    race()

def test_close_dropped_once():
    import harness
    if tries("close_once") == 1:
        raise harness.CloseRequestDropped("window 0x400001 got three close requests and stayed")

def test_assertion():
    tries("assertion")
    assert 1 + 1 == 3

def test_another_command_timing_out():
    tries("other_timeout")
    subprocess.run(["sleep", "5"], timeout=0.1)
"""


@pytest.mark.parametrize("workers", [[], ["-n", "2"]], ids=["one process", "parallel"])
def test_only_the_x_server_race_is_tried_again_once_and_every_retry_is_listed(
        tmp_path, workers):
    (tmp_path / "conftest.py").write_text(CONFTEST)
    (tmp_path / "test_suite.py").write_text(SUITE)
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                          *workers, "test_suite.py"], cwd=tmp_path, capture_output=True,
                         text=True, timeout=120)
    tries = {name: int((tmp_path / f"{name}.tries").read_text())
             for name in ("race_once", "race_twice", "close_once", "assertion", "other_timeout")}
    assert tries == {"race_once": 2, "race_twice": 2, "close_once": 2, "assertion": 1,
                     "other_timeout": 1}, run.stdout
    assert "3 failed, 2 passed, 3 rerun" in run.stdout
    retries = run.stdout.split(" retries ")[1]
    assert "RETRIED test_suite.py::test_race_once\n  first failure: " in retries
    assert "RETRIED test_suite.py::test_race_twice\n  first failure: " in retries
    assert "RETRIED test_suite.py::test_close_dropped_once\n  first failure: " in retries
    assert retries.count("RETRIED") == 3
    assert "subprocess.TimeoutExpired: Command '['xdotool', 'windowfocus', '--sync', " \
           "'4194305']' timed out after 10 seconds" in retries
