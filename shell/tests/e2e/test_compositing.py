"""How the engine composites pages, seen from outside through the threads of the program's
processes: on a virtual X server, which offers no hardware GL, the engine draws in software
and no process starts the GL rasteriser; naming a mode in the engine's own variable wins."""

import pathlib

import pytest

from harness import wait_until

PAGE = """<!doctype html><title>composited</title><p>drawn</p>
<script>addEventListener("load", () =>
    fetch("/report", { method: "POST", body: JSON.stringify("loaded") }));</script>"""


def tree_threads(pid):
    """The thread names of a process and all its descendants, by process."""
    found = {}
    pending = [pid]
    while pending:
        current = pending.pop()
        task = pathlib.Path(f"/proc/{current}/task")
        try:
            found[current] = [(t / "comm").read_text().strip() for t in task.iterdir()]
            for t in task.iterdir():
                pending += [int(c) for c in (t / "children").read_text().split()]
        except OSError:
            continue
    return found


def composited_processes(pid):
    """Processes running an accelerated compositor, and processes with GL rasteriser threads."""
    threads = tree_threads(pid)
    compositing = [p for p, names in threads.items() if any("Compositor" in n for n in names)]
    rasterising = [p for p, names in threads.items()
                   if any(n.startswith("llvmpipe") for n in names)]
    return compositing, rasterising


@pytest.mark.parametrize("mode, expect_compositor", [
    ({}, False),  # the shell's own choice under Xvfb
    ({"WEBKIT_FORCE_COMPOSITING_MODE": "1"}, True),
    ({"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}, False),
])
def test_software_compositing_on_a_virtual_x_server_unless_the_user_names_a_mode(
        launch, server, mode, expect_compositor):
    # The harness disables compositing for every other test; here the shell decides.
    env = {"WEBKIT_DISABLE_COMPOSITING_MODE": None, **mode}
    app = launch(args=["pages", server.page("/composited", PAGE)], env=env)
    assert server.report() == "loaded"
    app.window()
    if expect_compositor:
        wait_until(lambda: composited_processes(app.process.pid)[0], what="a compositor thread")
    else:
        assert composited_processes(app.process.pid) == ([], [])
