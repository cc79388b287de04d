"""A site that asks for the user's certificate in the TLS handshake: a dialog of the window
lists the user's certificates from the tokens the desktop registers, the token's PIN is asked
in a dialog of its own, and the choice holds for the site until the program ends.
Screenshots are taken without compositing (the harness sets WEBKIT_DISABLE_COMPOSITING_MODE=1)."""

import pathlib
import subprocess
import time

import pytest

from client_certificate_site import (PIN, CertificateSite, make_authority, make_token,
                                     trusting)
from conftest import ASSISTANT, PROGRAM_TEST_APP
from harness import Picture, wait_until, x

WELCOME = "Welcome, Ada Lovelace"
NONE_CHOSEN = "This site asks for a certificate, and none was chosen"


@pytest.fixture
def site(tmp_path, user_env):
    """The site; its start(launch) starts the program with the user's card registered, or
    without one (card=False)."""
    started = time.monotonic()
    folder = tmp_path / "pki"
    folder.mkdir()
    authority, server_cert, server_key, user_cert, user_p8 = make_authority(folder)
    server = CertificateSite(authority, server_cert, server_key)
    print(f"authority and site ready in {time.monotonic() - started:.2f} s")

    def start(launch, card=True, no_answer_bound=None):
        """The program, by default `assistant`; with `no_answer_bound` (seconds) the program
        test program with that bound on a load without an answer."""
        began = time.monotonic()
        token_env = make_token(folder, pathlib.Path(user_env["XDG_CONFIG_HOME"]), authority,
                               user_cert, user_p8) if card else {}
        print(f"card ready in {time.monotonic() - began:.2f} s")
        address = server.origin + "/start"
        command = trusting(authority, folder, ASSISTANT) if no_answer_bound is None else \
            trusting(authority, folder, PROGRAM_TEST_APP, "pages", "index.html", address,
                     str(no_answer_bound))
        app = launch(binary=command[0], args=command[1:],
                     env={**token_env, "STARTUP_URL": address})
        return app, app.window()

    server.start = start
    yield server
    server.close()


def dialog(app, main, title, other_than=None):
    """The id of the program's dialog of that title (not `other_than`), once shown; it is
    given the focus, as a window manager would."""
    def find():
        for found in app.visible_windows():
            if found not in (main, other_than) and app.title(found) == title:
                return found
        return None
    found = wait_until(find, timeout=20, what=f"the dialog {title!r}")
    subprocess.run(["xdotool", "windowfocus", "--sync", found], env=app.env, check=True,
                   capture_output=True, timeout=20)
    return found


def keys(app, *steps):
    """Types text, or presses keys given as ("key", NAME), into the focused window."""
    for step in steps:
        argv = ["xdotool", "key", step[1]] if isinstance(step, tuple) else ["xdotool", "type", step]
        subprocess.run(argv, env=app.env, check=True, timeout=10)


def shown_text(app, window, wanted):
    seen = []

    def shows():
        seen[:] = [app.page_text(window)]
        return wanted in seen[0] and seen[0]
    try:
        return wait_until(shows, timeout=20, interval=0.5, what=f"a page showing {wanted!r}")
    except AssertionError as error:
        raise AssertionError(f"{error}; the page shows {seen}") from None


def test_the_card_s_certificate_signs_in_and_holds_for_the_site(launch, site, tmp_path, home):
    app, window = site.start(launch)
    chooser = dialog(app, window, "Choose a certificate")
    assert app.dialog_of(chooser) == {"transient_for": window, "dialog": True, "modal": True,
                                      "minimise": False, "maximise": False}
    # The card's one certificate, selected: its row is drawn in the selection's blue.
    picture = Picture(app.screenshot(chooser, tmp_path / "chooser.png"))
    selected = [(px, py) for px in range(0, picture.width, 4) for py in range(0, picture.height, 4)
                if (lambda r, g, b: b > 200 and r < 90)(*picture.pixel(px, py))]
    assert len(selected) > 200, "no certificate row is selected"
    # The user's is the one row: the authority's certificate on the card is not offered, so
    # Down changes nothing.
    keys(app, ("key", "Down"))
    time.sleep(0.3)
    after = Picture(app.screenshot(chooser, tmp_path / "chooser-down.png"))
    assert [after.pixel(px, py) for px, py in selected] == \
        [picture.pixel(px, py) for px, py in selected], "another row was selected"
    # The native loading ring gives way to the question: moved aside, the dialog uncovers a
    # window that no longer turns.
    subprocess.run(["xdotool", "windowmove", chooser, "700", "0"], env=app.env, check=True,
                   timeout=10)
    time.sleep(0.3)
    ring = [(px, py) for px in range(260, 340, 2) for py in (330, 350, 370)]
    before = Picture(app.screenshot(window, tmp_path / "behind-0.png"))
    time.sleep(0.4)
    after = Picture(app.screenshot(window, tmp_path / "behind-1.png"))
    assert [before.pixel(*p) for p in ring] == [after.pixel(*p) for p in ring], "it turns"
    subprocess.run(["xdotool", "windowfocus", "--sync", chooser], env=app.env, check=True,
                   capture_output=True, timeout=20)
    keys(app, ("key", "Return"))

    # A wrong PIN is said, and the PIN asked again (the question grows by the warning).
    first = dialog(app, window, "PIN needed")
    assert app.dialog_of(first)["transient_for"] == window
    asked_height = app.geometry(first)[1]
    keys(app, "000000", ("key", "Return"))
    again = dialog(app, window, "PIN needed", other_than=first)
    assert app.geometry(again)[1] > asked_height
    assert site.requests == []

    keys(app, PIN, ("key", "Return"))
    shown_text(app, window, WELCOME)
    assert site.requests == [("/start", "Ada Lovelace")]

    # A new connection to the same site is answered with the same certificate, unasked.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, check=True,
                   capture_output=True, timeout=20)
    keys(app, ("key", "F5"))
    wait_until(lambda: len(site.requests) == 2, what="the second load")
    shown_text(app, window, WELCOME)
    assert site.requests[1] == ("/start", "Ada Lovelace")
    assert app.visible_windows() == [window]

    # The PIN went to the card and nowhere else.
    app.stop()
    assert not any(PIN in text for text in app._output)
    for path in home.rglob("*"):
        if path.is_file():
            assert PIN.encode() not in path.read_bytes(), path


@pytest.mark.parametrize("refusal", ["the chooser's Cancel", "the PIN's Cancel", "no card"])
def test_going_on_without_a_certificate_says_so_and_retry_asks_again(launch, site, refusal):
    app, window = site.start(launch, card=refusal != "no card")
    if refusal != "no card":
        dialog(app, window, "Choose a certificate")
        if refusal == "the PIN's Cancel":
            keys(app, ("key", "Return"))
            dialog(app, window, "PIN needed")
        keys(app, ("key", "Escape"))
    shown_text(app, window, NONE_CHOSEN)
    assert site.requests == []
    assert app.visible_windows() == [window]
    # Retry (it has the focus) asks again: Cancel held for that load only.
    keys(app, ("key", "Return"))
    if refusal == "no card":
        wait_until(lambda: site.refused_handshakes >= 2, what="the second handshake")
        shown_text(app, window, NONE_CHOSEN)
    else:
        dialog(app, window, "Choose a certificate")


def test_the_dialogs_hold_the_no_answer_bound_until_they_are_answered(launch, site):
    # The bound on a load without an answer is 2 s here: the user takes longer to choose and
    # to type the PIN, and the load waits for them.
    app, window = site.start(launch, no_answer_bound=2)
    dialog(app, window, "Choose a certificate")
    time.sleep(3)
    keys(app, ("key", "Return"))
    dialog(app, window, "PIN needed")
    time.sleep(3)
    keys(app, PIN, ("key", "Return"))
    shown_text(app, window, WELCOME)
    # Once they are answered, a server that sends nothing is given up on as any is.
    site.held.clear()
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, check=True,
                   capture_output=True, timeout=20)
    keys(app, ("key", "F5"))
    shown_text(app, window, "sent no answer within 2 seconds")
    site.held.set()
    assert set(site.requests) == {("/start", "Ada Lovelace")}
