"""Drags a file from a window of another program (drag_source.py, a GTK program as file
managers are) onto a window, with the real mouse (xdotool)."""

import pathlib
import queue
import subprocess
import threading
import time

from harness import x

PROGRAM = pathlib.Path(__file__).resolve().parent / "drag_source.py"


def run(app, *args):
    subprocess.run(["xdotool", *args], env=app.env, check=True, timeout=20, capture_output=True)


class FileSource:
    """The test's own drag source (drag_source.py), a window of another program."""

    def __init__(self, app, path, at=(900, 100)):
        self.app = app
        self.process = subprocess.Popen(
            ["/usr/bin/python3", str(PROGRAM), "files", str(path)],
            env=app.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(l.strip()) for l in self.process.stdout],
                         daemon=True).start()
        assert self.line() == "ready"
        window = x("xdotool", "search", "--name", "^files$", env=app.env).stdout.split()[0]
        run(app, "windowmove", "--sync", window, *map(str, at))
        self.handle = (at[0] + 60, at[1] + 50)

    def line(self, timeout=20):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the drag source said nothing") from None

    def drag_to(self, left, top):
        """Drags the file with the mouse to (left, top) on the screen and drops it there;
        answers whether the drop target took it."""
        sx, sy = self.handle
        run(self.app, "mousemove", str(sx), str(sy), "mousedown", "1")
        for step in range(1, 6):
            run(self.app, "mousemove", str(sx - 10 * step), str(sy))
            time.sleep(0.05)
        for step in range(10):
            run(self.app, "mousemove", str(left + step), str(top))
            time.sleep(0.1)
        time.sleep(0.5)
        run(self.app, "mouseup", "1")
        while (said := self.line()) not in ("taken", "refused"):
            pass
        return said == "taken"

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
