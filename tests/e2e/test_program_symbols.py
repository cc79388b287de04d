"""The program's symbols stay its own: the engine's libraries never run its copies of the
standard library's templates, as pop-ups that flood calls and close once made them do."""

import subprocess

from conftest import ASSISTANT, PROGRAM_TEST_APP
from harness import close_window, wait_until

POP_UPS = 3


def test_pop_ups_that_flood_calls_and_close_leave_the_program_running(launch, server):
    # Each pop-up sends 2,000 calls at once, waits for the first 200 answers and closes while
    # the rest are still being answered.
    server.page("/flood", """<!doctype html><title>flood</title><script>
        const invoke = window.__SHELL__.core.invoke;
        const calls = [];
        for (let i = 0; i < 2000; i++) {
            calls.push(invoke("greet", { name: "n" + i }).catch((error) => error));
        }
        Promise.all(calls.slice(0, 200)).then((answers) => fetch("/report", {
            method: "POST",
            body: JSON.stringify({ greeted: answers.filter((a) => a.startsWith("Hello")).length }),
        })).then(() => window.close());
    </script>""")
    start = server.page("/start", """<!doctype html><title>start</title>
        <style>button { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
        <button onclick="window.open('/flood', '_blank', 'width=300,height=200')">open</button>
        <script>fetch("/report", { method: "POST", body: "{}" });</script>""")
    app = launch(env={"STARTUP_URL": start})
    window = app.window()
    assert server.report() == {}
    # One click per pop-up, each after the one before has gone.
    for _ in range(POP_UPS):
        app.click(window, 300, 300)
        assert server.report() == {"greeted": 200}
        wait_until(lambda: app.visible_windows() == [window], what="the pop-up to close")
    assert app.process.poll() is None
    close_window(app.env, window, app.process)
    status, _, err = app.wait_exit()
    assert status == 0, err


def test_the_programs_export_no_functions_of_their_own():
    # What the dynamic symbol table may keep: data the program took a copy of from a shared
    # library (its standard streams, type information) and local entries.
    for program in (ASSISTANT, PROGRAM_TEST_APP):
        table = subprocess.run(["nm", "-D", "--defined-only", str(program)], capture_output=True,
                               text=True, check=True).stdout.splitlines()
        exported = [line for line in table if line.split()[1] in ("T", "W", "i")]
        assert exported == [], program


def test_the_web_process_part_exports_only_the_entry_point_the_engine_loads():
    # The same holds inside the engine's web processes: the shell's part there (one copy
    # beside each program) offers them its entry point and nothing else.
    for program in (ASSISTANT, PROGRAM_TEST_APP):
        part = program.parents[1] / "lib" / program.name / "web-process" / "libshell-web-process.so"
        table = subprocess.run(["nm", "-D", "--defined-only", str(part)], capture_output=True,
                               text=True, check=True).stdout.splitlines()
        assert [line.split()[-1] for line in table] == ["webkit_web_extension_initialize"], part
