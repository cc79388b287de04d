"""The program's sign-in dialog, as a user meets it: found beside the window it belongs to,
read by selecting its words, typed into with the keyboard."""

import subprocess

from harness import CLIPBOARD_TEXT, wait_until


def sign_in_dialog(app, main, timeout=20, after=None):
    """The dialog's window and its title, once it shows; `after`: a dialog answered before,
    which may still be on its way off the screen."""
    dialog = wait_until(lambda: next((w for w in app.visible_windows() if w not in (main, after)),
                                     None), timeout, interval=0.2, what="the sign-in dialog")
    return dialog, app.title(dialog)


def press(app, dialog, *steps):
    """Types text, or presses keys given as ("key", NAME), into the dialog, which is given the
    focus first (Xvfb has no window manager to do it)."""
    subprocess.run(["xdotool", "windowfocus", "--sync", dialog], env=app.env, check=True,
                   capture_output=True, timeout=20)
    for step in steps:
        argv = ["xdotool", "key", "--delay", "50", step[1]] if isinstance(step, tuple) \
            else ["xdotool", "type", "--delay", "20", step]
        subprocess.run(argv, env=app.env, check=True, timeout=20)


def copied(app):
    return subprocess.run(["/usr/bin/python3", "-c", CLIPBOARD_TEXT], env=app.env,
                          capture_output=True, text=True, timeout=20).stdout.rstrip("\n")


def words(app, dialog):
    """The dialog's heading and its lines below it, as a user selecting each would copy them:
    the focus goes back from the user name (Alt+U) to the lines, then to the heading."""
    press(app, dialog, ("key", "alt+u"), ("key", "shift+Tab"), ("key", "ctrl+c"))
    detail = copied(app)
    press(app, dialog, ("key", "shift+Tab"), ("key", "ctrl+c"))
    heading = copied(app)
    press(app, dialog, ("key", "alt+u"))
    return heading, detail
