"""Fixtures for the package tests: where the packages are, and a desktop to run them in
(an X server of its own, a private session bus, a page served on 127.0.0.1)."""

import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "shell" / "tests" / "e2e"))

from harness import App, HttpServer, desktop_environment, session_bus, x_server  # noqa: E402

PACKAGES = pathlib.Path(os.environ.get("ASSISTANT_PACKAGES_DIR", ROOT / "build-pkg" / "packages"))
APP_ID = "com.zelnorix.assistant"


def only(pattern):
    found = sorted(PACKAGES.glob(pattern))
    if len(found) != 1:
        pytest.fail(f"expected one {pattern} in {PACKAGES}, found {[p.name for p in found]}; "
                    "run scripts/package.sh first")
    return found[0]


@pytest.fixture(scope="session")
def deb():
    return only("assistant_*_amd64.deb")


@pytest.fixture(scope="session")
def rpm():
    return only("assistant-*.x86_64.rpm")


@pytest.fixture(scope="session")
def appdir():
    return only("assistant-*-x86_64.AppDir")


@pytest.fixture(scope="session")
def display():
    with x_server() as name:
        yield name


@pytest.fixture
def desktop(display, tmp_path):
    """The environment a user's session hands a program: own home, bus and display."""
    with session_bus() as address:
        yield desktop_environment(tmp_path / "home", display, address, path="/usr/bin:/bin")


@pytest.fixture
def server():
    with HttpServer() as http:
        yield http


@pytest.fixture
def run_program(desktop, tmp_path):
    """Starts a program in the desktop; each one is ended after the test."""
    started = []

    def start(argv, env=None):
        app = App([str(a) for a in argv], {**desktop, **(env or {})}, tmp_path)
        started.append(app)
        return app

    yield start
    for app in started:
        app.stop()


REPORTING_PAGE = """<!doctype html><title>reporting</title>
<script>
fetch("/report", {method: "POST", body: JSON.stringify({
  shell: typeof window.__SHELL__?.core?.invoke,
  title: document.title})});
</script>"""


def package_format(program):
    """The three marker bytes of a program file, as objcopy reads its .pkgfmt section."""
    with tempfile.TemporaryDirectory() as scratch:
        section = pathlib.Path(scratch) / "pkgfmt"
        subprocess.run(["objcopy", "-O", "binary", "--only-section=.pkgfmt", str(program),
                        str(section)], check=True)
        return section.read_bytes()


def process_tree(pid):
    """pid and all its descendants."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        found.append(current)
        pending.extend(children.get(current, []))
    return found


def executable(pid):
    """The file a process runs; empty once it has ended."""
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def mapped_files(pid):
    """The files a process has mapped; empty once it has ended."""
    try:
        maps = pathlib.Path(f"/proc/{pid}/maps").read_text()
    except OSError:
        return set()
    files = set()
    for line in maps.splitlines():
        fields = line.split(maxsplit=5)
        if len(fields) == 6 and fields[5].startswith("/"):
            files.add(fields[5])
    return files
