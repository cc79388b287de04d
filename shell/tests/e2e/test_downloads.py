"""Downloads as a user meets them: where files land and under which names, what a page
cannot do behind the user's back, and what the user is told."""

import os
import stat
import subprocess
import select
import signal
import socket
import threading
import time

import pytest

from harness import wait_until, x

BODY = b"#!/bin/sh\necho saved\n" * 50


@pytest.fixture
def downloads(home, user_env):
    """A download folder of the test's own, named in the user's folder settings."""
    folder = home / "test-downloads"
    (home / "config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{folder}"\n')
    return folder


def start_page(server, body, script=""):
    server.routes["/file"] = (200, {"Content-Type": "application/x-sh",
                                    "Content-Disposition": 'attachment; filename="../.bash_aliases"'},
                              BODY)
    return server.page("/start", f"""<!doctype html><title>start</title>
        <style>a {{ position: fixed; inset: 0; }}</style>{body}
        <script>{script}; fetch("/ready", {{ method: "POST", body: "ready" }});</script>""")


def files(folder):
    return sorted(os.listdir(folder)) if folder.exists() else []


def open_page(launch, server, url, env=None):
    app = launch(args=["pages", url], env=env)
    window = app.window()
    wait_until(lambda: ("/ready", "ready") in server.bodies, what="the page")
    return app, window


def test_attachment_lands_under_a_safe_name_and_a_second_one_is_numbered(
        launch, server, downloads, fake_service):
    shown = fake_service("fake_notifications.py")
    app, window = open_page(launch, server, start_page(server, '<a href="/file">get</a>'))
    app.click(window, 300, 240)
    wait_until(lambda: files(downloads) == ["bash_aliases"], what="the first download")
    app.click(window, 300, 240)
    wait_until(lambda: files(downloads) == ["bash_aliases", "bash_aliases (1)"],
               what="the second download")
    for name in files(downloads):
        path = downloads / name
        assert path.read_bytes() == BODY
        assert path.stat().st_mode & (stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH) == 0
    wait_until(lambda: [n["body"] for n in shown() if n["category"] == "transfer.complete"] == [
        "\u201cbash_aliases\u201d is in test-downloads",
        "\u201cbash_aliases (1)\u201d is in test-downloads"], what="the notifications")
    assert app.process.poll() is None
    # The program's name and icon, as on its pages' notifications; a file that arrived at once
    # has no progress to show, and nothing said it was all there but not finished.
    assert {(n["app"], n["icon"], n["desktop_entry"]) for n in shown()} == {
        ("Shell Test", "com.zelnorix.shelltest", "com.zelnorix.shelltest")}
    assert [n for n in shown() if n["value"] == 100] == []


def test_progress_is_shown_while_a_file_arrives_and_the_finished_notice_is_the_last(
        launch, server, downloads, fake_service):
    shown = fake_service("fake_notifications.py")
    release = threading.Event()

    def trickling(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="slow & steady.bin"')
        handler.send_header("Content-Length", str(1000 * 1000))
        handler.end_headers()
        sent = 0
        while sent < 900 * 1000 and not release.wait(0.1):
            handler.wfile.write(b"x" * 1000)
            handler.wfile.flush()
            sent += 1000
        handler.wfile.write(b"x" * (1000 * 1000 - sent))

    server.routes["/slow"] = trickling
    app, window = open_page(launch, server, start_page(server, '<a href="/slow">get</a>'))
    app.click(window, 300, 240)
    wait_until(lambda: any(n["category"] == "transfer" for n in shown()), what="progress")
    release.set()
    wait_until(lambda: files(downloads) == ["slow & steady.bin"], what="the download")
    wait_until(lambda: any(n["category"] == "transfer.complete" for n in shown()),
               what="the finished notice")
    app.stop()  # whatever it would still send has been sent
    notices = shown()
    assert {n["id"] for n in notices} == {notices[0]["id"]}, "one notification, replaced"
    assert notices[0]["summary"] == "Downloading \u201cslow & steady.bin\u201d"
    assert 0 <= notices[0]["value"] < 100
    assert notices[0]["body"].endswith(" so far")
    # This service reads no markup: the name reaches it as it is.
    assert (notices[-1]["summary"], notices[-1]["body"]) == (
        "Download finished", "\u201cslow & steady.bin\u201d is in test-downloads")
    assert [n for n in notices if n["value"] == 100] == []


def test_download_link_without_a_folder_setting_lands_in_downloads(launch, server, home):
    server.routes["/data"] = (200, {"Content-Type": "text/plain"}, "report text")
    url = start_page(server, '<a href="/data" download="report.txt">get</a>')
    app, window = open_page(launch, server, url)
    before = set(os.listdir(home))
    app.click(window, 300, 240)
    wait_until(lambda: files(home / "Downloads") == ["report.txt"], what="the download")
    assert (home / "Downloads" / "report.txt").read_text() == "report text"
    assert set(os.listdir(home)) - before == {"Downloads"}


def test_interrupted_download_leaves_no_file_and_says_why(launch, server, downloads,
                                                          fake_service):
    shown = fake_service("fake_notifications.py")

    def cut_short(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="big.bin"')
        handler.send_header("Content-Length", str(10_000_000))
        handler.end_headers()
        handler.wfile.write(b"x" * 100_000)
        handler.wfile.flush()
        handler.close_connection = True

    server.routes["/big"] = cut_short
    app, window = open_page(launch, server, start_page(server, '<a href="/big">get</a>'))
    app.click(window, 300, 240)
    failure = wait_until(lambda: [n for n in shown() if n["category"] == "transfer.error"],
                         what="the failure notice")
    assert failure[0]["summary"] == "Download failed"
    assert failure[0]["body"].startswith("\u201cbig.bin\u201d was not saved: ")
    assert files(downloads) == []


@pytest.mark.parametrize("answer", ["Escape", "alt+s"])
def test_download_no_click_started_is_asked_about_first(launch, server, downloads, answer):
    server.routes["/auto"] = (200, {"Content-Type": "text/plain"}, "unasked")
    script = 'document.querySelector("a").click()'
    url = start_page(server, '<a href="/auto" download="auto.txt">get</a>', script)
    app = launch(args=["pages", url])
    question = wait_until(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Save file\\?$",
                                    env=app.env).stdout.split(), what="the question")[0]
    # Without a window manager nothing hands the focus over; a user would click the dialog.
    subprocess.run(["xdotool", "windowfocus", "--sync", question], env=app.env, check=True,
                   timeout=10)
    assert files(downloads) == []
    subprocess.run(["xdotool", "key", answer], env=app.env, check=True, timeout=10)
    if answer == "alt+s":
        wait_until(lambda: files(downloads) == ["auto.txt"], what="the download")
    else:
        wait_until(lambda: not x("xdotool", "search", "--onlyvisible", "--name", "^Save file\\?$",
                                 env=app.env).stdout.strip(), what="the question to close")
        assert files(downloads) == []


def question_titles(app):
    found = x("xdotool", "search", "--onlyvisible", "--name", "^Save .*\\?$", env=app.env)
    return [x("xdotool", "getwindowname", w, env=app.env).stdout.strip()
            for w in found.stdout.split()]


def answer_question(app, title, key):
    question = x("xdotool", "search", "--onlyvisible", "--name", f"^{title}$",
                 env=app.env).stdout.split()[0]
    # Without a window manager nothing hands the focus over; a user would click the dialog.
    subprocess.run(["xdotool", "windowfocus", "--sync", question], env=app.env, check=True,
                   timeout=10)
    subprocess.run(["xdotool", "key", key], env=app.env, check=True, timeout=10)
    wait_until(lambda: not question_titles(app), what="the question to close")


UNSHOWABLE = b"\x00\x01binary\xff" * 300


@pytest.mark.parametrize("where", ["page", "script after the click", "key", "frame", "pop-up"])
def test_clicked_link_to_what_the_engine_cannot_show_is_saved(launch, server, downloads, where):
    server.routes["/files/data.bin"] = (200, {"Content-Type": "application/octet-stream"},
                                        UNSHOWABLE)
    link = '<a href="/files/data.bin">get</a>'
    if where == "pop-up":
        link = '<a href="/files/data.bin" target="_blank">get</a>'
    if where == "script after the click":
        link = ('<a href="#" onclick="location = \'/files/data.bin\'; return false">get</a>')
    if where == "frame":
        server.page("/inner", f"<!doctype html><style>a {{ position: fixed; inset: 0; }}</style>"
                              f"{link}<script>addEventListener('load', () => fetch('/ready', "
                              "{ method: 'POST', body: 'inner' }));</script>")
        link = ('<iframe src="/inner" style="position: fixed; inset: 0; width: 100%; '
                'height: 100%; border: 0"></iframe>')
    script = 'document.querySelector("a").focus()' if where == "key" else ""
    app, window = open_page(launch, server, start_page(server, link, script))
    if where == "frame":
        wait_until(lambda: ("/ready", "inner") in server.bodies, what="the frame")
    if where == "key":
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, check=True,
                       timeout=10)
        subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True, timeout=10)
    else:
        app.click(window, 300, 240)
    wait_until(lambda: files(downloads) == ["data.bin"], what="the download")
    assert (downloads / "data.bin").read_bytes() == UNSHOWABLE
    assert question_titles(app) == []


def test_frame_no_gesture_led_to_what_the_engine_cannot_show_saves_nothing(
        launch, server, downloads):
    server.routes["/files/data.bin"] = (200, {"Content-Type": "application/octet-stream"},
                                        UNSHOWABLE)
    body = '<iframe src="/files/data.bin"></iframe><a href="/file">get</a>'
    app, window = open_page(launch, server, start_page(server, body))
    server.wait_request("/files/data.bin")
    app.click(window, 300, 240)
    wait_until(lambda: files(downloads) == ["bash_aliases"], what="the clicked download")
    assert question_titles(app) == []


def test_script_navigation_to_what_the_engine_cannot_show_asks_first(launch, server, downloads):
    server.routes["/files/data.bin"] = (200, {"Content-Type": "application/octet-stream"},
                                        UNSHOWABLE)
    url = start_page(server, "", 'setTimeout(() => { location = "/files/data.bin"; }, 0)')
    app = launch(args=["pages", url])
    wait_until(lambda: question_titles(app) == ["Save file?"], what="the question")
    main = next(w for w in app.visible_windows() if app.title(w) == "Shell Test")
    (question,) = x("xdotool", "search", "--onlyvisible", "--name", "^Save file\\?$",
                    env=app.env).stdout.split()
    assert app.dialog_of(question) == {"transient_for": main, "dialog": True, "modal": True,
                                       "minimise": False, "maximise": False}
    assert files(downloads) == []
    answer_question(app, "Save file\\?", "alt+s")
    wait_until(lambda: files(downloads) == ["data.bin"], what="the download")
    assert (downloads / "data.bin").read_bytes() == UNSHOWABLE



def test_file_still_arriving_when_the_user_says_save_is_saved_whole(launch, server, downloads):
    release = threading.Event()

    def in_two_halves(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Length", str(2 * len(UNSHOWABLE)))
        handler.end_headers()
        handler.wfile.write(UNSHOWABLE)
        handler.wfile.flush()
        release.wait(30)
        handler.wfile.write(UNSHOWABLE)

    server.routes["/files/slow.bin"] = in_two_halves
    url = start_page(server, "", 'setTimeout(() => { location = "/files/slow.bin"; }, 0)')
    app = launch(args=["pages", url])
    wait_until(lambda: question_titles(app) == ["Save file?"], what="the question")
    answer_question(app, "Save file\\?", "alt+s")
    assert files(downloads) == []
    release.set()
    wait_until(lambda: files(downloads) == ["slow.bin"], what="the download")
    assert (downloads / "slow.bin").read_bytes() == UNSHOWABLE * 2


FLOOD = 15


@pytest.mark.parametrize("made_by, unasked", [
    # Frames a click's script makes are never the user's own.
    ('const f = document.createElement("iframe"); f.src = `/flood/${i}`; '
     'document.body.append(f);', 0),
    # Links a click's script clicks in frames of its own: the first is the click's one file.
    ('const f = document.createElement("iframe"); document.body.append(f); '
     'const a = f.contentDocument.createElement("a"); a.href = `/flood/${i}`; '
     'f.contentDocument.body.append(a); a.click();', 1),
])
@pytest.mark.parametrize("answer", ["Escape", "alt+s"])
def test_one_click_saves_one_file_at_most_and_asks_once_for_the_rest(
        launch, server, downloads, home, made_by, unasked, answer):
    for i in range(FLOOD):
        server.routes[f"/flood/{i}"] = (
            200, {"Content-Type": "text/plain",
                  "Content-Disposition": f'attachment; filename="flood-{i}.txt"'}, f"file {i}")
    server.routes["/later"] = (200, {"Content-Type": "text/plain",
                                     "Content-Disposition": 'attachment; filename="later.txt"'},
                               "later")
    body = ('<div id="hit" style="position: fixed; inset: 0"></div>'
            '<a id="later" href="/later" style="position: fixed; left: 0; top: 0; width: 40px; '
            'height: 40px; z-index: 1">later</a>')
    script = ('document.getElementById("hit").addEventListener("click", () => { '
              f'for (let i = 0; i < {FLOOD}; i++) {{ {made_by} }} }})')
    app, window = open_page(launch, server, start_page(server, body, script))
    app.click(window, 300, 240)
    asked = FLOOD - unasked
    wait_until(lambda: question_titles(app) == [f"Save {asked} files?"],
               what="one question naming the rest")
    wait_until(lambda: len(files(downloads)) == unasked, what="the unasked download")
    first = files(downloads)
    answer_question(app, f"Save {asked} files\\?", answer)
    if answer == "alt+s":
        wait_until(lambda: files(downloads) == sorted(f"flood-{i}.txt" for i in range(FLOOD)),
                   what="every file")
        assert (downloads / "flood-7.txt").read_text() == "file 7"
    else:
        # A later click's file arrives after any the question let through would have.
        app.click(window, 20, 20)
        wait_until(lambda: "later.txt" in files(downloads), what="the later download")
        assert files(downloads) == sorted(first + ["later.txt"])
    # What waited on the question is gone from the program's own folder either way.
    assert [p.name for p in home.rglob("waiting-downloads/*")] == []


MIB = 1024 * 1024
HELD_PER_FILE, HELD_PER_WINDOW = 4 * MIB, 16 * MIB
# What may land on disk after the bound was seen and before the cut takes effect: the engine
# writes at disk speed (about 170 MB/s here) while the program learns of it a moment later,
# later still in the sanitizer build (5 MiB over the bound seen there). Without the bound a
# file grows by gigabytes in the time this test takes.
IN_FLIGHT = (8 if "ASAN_OPTIONS" in os.environ else 4) * MIB


def endless(name, closed):
    """An attachment that never ends, sent as fast as the connection takes it."""
    def send(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", f'attachment; filename="{name}"')
        handler.end_headers()
        handler.close_connection = True
        chunk = b"\0" * 65536
        try:
            while True:
                handler.wfile.write(chunk)
        except OSError:
            closed.add(name)
    return send


def waiting_sizes(home):
    found = []
    for path in home.rglob("waiting-downloads/*"):
        try:
            found.append(path.stat().st_size)
        except FileNotFoundError:
            pass
    return found


class WaitingFiles:
    """Watches the sizes of the waiting files, and remembers the largest seen."""

    def __init__(self, home):
        self.home, self.most_one, self.most_all = home, 0, 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def sizes(self):
        return waiting_sizes(self.home)

    def _watch(self):
        while not self._stop.wait(0.01):
            sizes = self.sizes()
            self.most_one = max([self.most_one, *sizes])
            self.most_all = max(self.most_all, sum(sizes))

    def stop(self):
        self._stop.set()
        self._thread.join()


FRAMED = 6


@pytest.mark.parametrize("end", ["Escape", "SIGTERM"])
def test_endless_files_framed_without_a_press_keep_a_bounded_amount(
        launch, server, downloads, home, end):
    closed = set()
    for i in range(FRAMED):
        server.routes[f"/endless/{i}"] = endless(f"endless-{i}.bin", closed)
    for i in range(12):
        server.routes[f"/other/{i}"] = (200, {"Content-Type": "text/plain"}, f"other {i}")
    frames = "".join(f'<iframe src="/endless/{i}"></iframe>' for i in range(FRAMED))
    # More of the page's own requests than a server gets connections.
    others = ("Promise.all([...Array(12).keys()].map((i) => fetch(`/other/${i}`)"
              ".then((r) => r.text()))).then((texts) => fetch('/report', "
              "{ method: 'POST', body: JSON.stringify(texts) }))")
    watched = WaitingFiles(home)
    app = launch(args=["pages", start_page(server, frames, others)])
    wait_until(lambda: question_titles(app) == [f"Save {FRAMED} files?"], what="the question")
    # The page's own requests are answered while its files wait.
    assert server.report() == [f"other {i}" for i in range(12)]
    wait_until(lambda: len(closed) == FRAMED, timeout=60, what="every file to be cut off")
    time.sleep(1)  # what would still arrive, if the cut did not hold
    watched.stop()
    assert watched.most_one <= HELD_PER_FILE + IN_FLIGHT, watched.most_one
    assert watched.most_all <= HELD_PER_WINDOW + IN_FLIGHT, watched.most_all
    if end == "Escape":
        answer_question(app, f"Save {FRAMED} files\\?", "Escape")
    else:
        app.process.send_signal(signal.SIGTERM)
        assert app.wait_exit(timeout=20)[0] == 0
    wait_until(lambda: watched.sizes() == [], what="nothing left waiting")
    assert files(downloads) == []


BIG = bytes(range(256)) * (40 * 4096)  # 10 MiB, more than a waiting file keeps


def big_file(cut):
    def send(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="big.bin"')
        handler.send_header("Content-Length", str(len(BIG)))
        handler.end_headers()
        try:
            handler.wfile.write(BIG)
        except OSError:
            cut.set()
    return send


def test_a_file_cut_off_while_it_waited_is_fetched_anew_and_saved_whole(
        launch, server, downloads, home):
    cut = threading.Event()
    server.routes["/big"] = big_file(cut)
    url = start_page(server, '<iframe src="/big"></iframe>')
    app = launch(args=["pages", url])
    wait_until(lambda: question_titles(app) == ["Save file?"], what="the question")
    assert cut.wait(30), "the waiting file was not cut off"
    wait_until(lambda: not list(home.rglob("waiting-downloads/*")), what="the cut file to go")
    assert server.paths().count("/big") == 1
    answer_question(app, "Save file\\?", "alt+s")
    wait_until(lambda: files(downloads) == ["big.bin"], what="the download")
    assert (downloads / "big.bin").read_bytes() == BIG
    assert server.paths().count("/big") == 2
    assert question_titles(app) == []


def test_a_forms_answer_cut_off_while_it_waited_is_not_sent_again(
        launch, server, downloads, home, fake_service):
    shown = fake_service("fake_notifications.py")
    cut = threading.Event()
    server.routes["/big"] = big_file(cut)
    url = start_page(server, '<iframe name="answer"></iframe>'
                             '<form method="post" action="/big" target="answer">'
                             '<input name="order" value="one more"></form>',
                     "document.forms[0].submit()")
    app = launch(args=["pages", url])
    wait_until(lambda: question_titles(app) == ["Save file?"], what="the question")
    assert cut.wait(30), "the waiting file was not cut off"
    wait_until(lambda: not list(home.rglob("waiting-downloads/*")), what="the cut file to go")
    answer_question(app, "Save file\\?", "alt+s")
    failure = wait_until(lambda: [n for n in shown() if n["category"] == "transfer.error"],
                         what="the failure notice")
    assert failure[0]["body"] == (
        "\u201cbig.bin\u201d was not saved: the page's answer to a form was larger than 4 MiB, "
        "more than is kept while you are asked; send the form again to save it")
    assert [(m, p) for m, p, _ in server.requests if p == "/big"] == [("POST", "/big")]
    assert files(downloads) == []


def held_at(name, size, outcome, release):
    """An attachment that sends `size` bytes at once and then the rest only when released."""
    def send(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", f'attachment; filename="{name}"')
        handler.send_header("Content-Length", str(size + 1))
        handler.end_headers()
        try:
            handler.wfile.write(b"\0" * size)
            handler.wfile.flush()
            outcome[name] = "sent"
            while not release.wait(0.1):
                readable, _, _ = select.select([handler.connection], [], [], 0)
                if readable and not handler.connection.recv(1, socket.MSG_PEEK):
                    raise ConnectionResetError("let go")
            handler.wfile.write(b"\0")
        except OSError:
            outcome[name] = "cut"
    return send


def test_files_each_within_their_share_still_keep_within_the_windows(
        launch, server, downloads, home):
    outcome, release = {}, threading.Event()
    size = HELD_PER_FILE * 7 // 8
    for i in range(FRAMED):
        server.routes[f"/held/{i}"] = held_at(f"held-{i}.bin", size, outcome, release)
    frames = "".join(f'<iframe src="/held/{i}"></iframe>' for i in range(FRAMED))
    app = launch(args=["pages", start_page(server, frames)])
    wait_until(lambda: question_titles(app) == [f"Save {FRAMED} files?"], what="the question")
    # All send their bytes at once; those past the window's share are let go.
    wait_until(lambda: len(outcome) == FRAMED, what="every file to be sent or cut off")
    time.sleep(1)  # what would still arrive, if the cut did not hold
    kept = sorted(name for name, what in outcome.items() if what == "sent")
    assert len(kept) == HELD_PER_WINDOW // size, outcome
    assert sum(waiting_sizes(home)) <= HELD_PER_WINDOW
    release.set()
    answer_question(app, f"Save {FRAMED} files\\?", "alt+s")
    wait_until(lambda: files(downloads) == sorted(f"held-{i}.bin" for i in range(FRAMED)),
               what="every file")
    assert {(downloads / name).stat().st_size for name in files(downloads)} == {size + 1}
    assert sum(path == f"/held/{i}" for i in range(FRAMED) for path in server.paths()) == (
        FRAMED + FRAMED - len(kept)), "only the files cut off were fetched again"
