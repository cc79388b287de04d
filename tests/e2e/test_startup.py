"""Start-up as a user meets it: the window, where it goes, what it remembers, how it fails."""

import os
import pwd
import shutil
import subprocess
import threading
import urllib.parse

import pytest

from conftest import ASSISTANT, PROGRAM_TEST_APP
from harness import close_window


def start_page(server, path="/start", extra_headers=None):
    return server.page(path, "<!doctype html><title>start</title><p>start page</p>",
                       extra_headers)


def test_main_window_has_its_title_size_limits_and_icon(launch, server):
    app = launch(env={"STARTUP_URL": start_page(server)})
    server.wait_request("/start")
    window = app.window()
    assert app.title(window) == "Zelnor IT Assistant"
    assert app.geometry(window) == (600, 700)
    hints = app.xprop(window, "WM_NORMAL_HINTS")
    assert "program specified minimum size: 400 by 550" in hints
    assert "maximum size" not in hints
    icon = app.xprop(window, "_NET_WM_ICON")
    assert "Icon (32 x 32)" in icon


@pytest.mark.parametrize("layout", ["process-wins", "two-levels-up", "directory-skipped",
                                    "first-wins"])
def test_env_file_supplies_the_startup_url(launch, server, tmp_path, layout):
    wanted = start_page(server, "/wanted")
    other = start_page(server, "/other")
    work = tmp_path / "project" / "a" / "b"
    work.mkdir(parents=True)
    env = {}
    if layout == "process-wins":
        (work / ".env").write_text(f"STARTUP_URL={other}\n")
        env["STARTUP_URL"] = wanted
    elif layout == "two-levels-up":
        (tmp_path / "project" / ".env").write_text(f"# the project's\nSTARTUP_URL={wanted}\n")
    elif layout == "directory-skipped":
        (work / ".env").mkdir()
        (work.parent / ".env").write_text(f"export STARTUP_URL='{wanted}'\n")
    else:
        (work / ".env").write_text(f"STARTUP_URL={wanted}\nSTARTUP_URL={other}\n")
    app = launch(env=env, cwd=work)
    server.wait_request("/wanted")
    app.window()
    assert "/other" not in server.paths()


@pytest.fixture
def other_user():
    """A second local user, made for the test and removed after it."""
    if os.geteuid() != 0 or not shutil.which("useradd"):
        pytest.skip("making another user needs root")
    name = f"envtest{os.getpid()}"
    subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                    name], check=True, capture_output=True)
    try:
        yield pwd.getpwnam(name).pw_uid
    finally:
        subprocess.run(["userdel", name], capture_output=True)


def test_env_file_planted_through_a_symbolic_link_is_not_loaded(launch, server, tmp_path,
                                                                other_user):
    # Another user who owns a folder above the working folder points a `.env` link there at a
    # file of ours with their content (a page's download, say): it is not taken, and the user
    # is told why.
    planted = start_page(server, "/planted")
    downloads = tmp_path / "Downloads"
    downloads.mkdir()
    (downloads / "report.env").write_text(f"STARTUP_URL={planted}\n")
    shared = tmp_path / "shared"
    work = shared / "work"
    work.mkdir(parents=True)
    (shared / ".env").symlink_to(downloads / "report.env")
    os.chown(shared, other_user, -1)
    app = launch(env={"STARTUP_URL": None}, cwd=work)
    app.window()
    with pytest.raises(AssertionError):
        server.wait_request("/planted", timeout=5)
    app.process.terminate()
    assert (f"not looking for .env in {shared} or above: it belongs to another user "
            f"(uid {other_user})") in app.wait_exit()[2].splitlines()


def env_lines(app):
    app.process.terminate()
    return [line for line in app.wait_exit()[2].splitlines() if ".env" in line]


def test_env_file_linked_in_the_users_own_folders_is_loaded_silently(launch, server, tmp_path):
    # One `.env` for several checkouts, linked into each.
    wanted = start_page(server, "/wanted")
    checkouts = tmp_path / "checkouts"
    (checkouts / "shared").mkdir(parents=True)
    (checkouts / "shared" / ".env").write_text(f"STARTUP_URL={wanted}\n")
    work = checkouts / "work"
    work.mkdir()
    (work / ".env").symlink_to("../shared/.env")
    app = launch(env={"STARTUP_URL": None}, cwd=work)
    server.wait_request("/wanted")
    app.window()
    assert env_lines(app) == []


def test_start_under_a_group_shared_folder_without_env_file_says_nothing(launch, server,
                                                                          tmp_path):
    if os.geteuid() != 0:
        pytest.skip("handing a folder to a shared group needs root")
    team = tmp_path / "team"
    work = team / "work"
    work.mkdir(parents=True)
    os.chown(team, -1, 54321)
    team.chmod(0o775)
    app = launch(env={"STARTUP_URL": start_page(server)}, cwd=work)
    server.wait_request("/start")
    app.window()
    assert env_lines(app) == []


def test_huge_env_file_is_refused_and_start_up_goes_on(launch, server, tmp_path):
    wanted = start_page(server, "/start")
    work = tmp_path / "work"
    work.mkdir()
    with open(work / ".env", "wb") as env_file:
        env_file.write(b"STARTUP_URL=http://127.0.0.1:9/planted\n#")
        env_file.truncate(3 << 30)  # sparse: 3 GiB that take no room
    app = launch(env={"STARTUP_URL": wanted}, cwd=work)
    server.wait_request("/start")
    app.window()
    assert env_lines(app) == [f"ignoring {work / '.env'}: it is larger than 1 MiB"]


def test_awkward_startup_url_is_assigned_as_text(launch, server):
    # Quotes, a backslash and a line break must neither break the script nor become script.
    start_page(server, "/a'b%22c%5Cd")
    app = launch(env={"STARTUP_URL": server.origin + "/a'b\"c%5Cd\n"})
    server.wait_request("/a'b%22c%5Cd")
    app.window()


def test_start_up_navigation_leaves_once_the_first_page_commits(launch, server):
    # The first page's load cannot finish while its picture is held back: the navigation to
    # the start-up page must not wait for it.
    release = threading.Event()

    def held_picture(handler):
        release.wait(30)
        handler._send(404, {}, b"")

    server.routes["/held.png"] = held_picture
    start_page(server)
    query = urllib.parse.urlencode({"picture": server.origin + "/held.png"})
    try:
        launch(PROGRAM_TEST_APP, ["pages", "held_load.html?" + query, server.origin + "/start"])
        server.wait_request("/start", timeout=15)
    finally:
        release.set()


def test_cookies_and_site_storage_survive_a_restart(launch, server):
    server.routes["/start"] = (200, {"Content-Type": "text/html",
                                     "Set-Cookie": "visit=remembered; Max-Age=3600; Path=/"},
                               """<!doctype html><title>start</title><script>
        const before = localStorage.getItem("kept");
        localStorage.setItem("kept", "from the first run");
        fetch("/report", { method: "POST", body: JSON.stringify({ before }) });
    </script>""")
    first = launch(env={"STARTUP_URL": server.origin + "/start"})
    assert server.report() == {"before": None}
    close_window(first.env, first.window(), first.process)
    assert first.wait_exit()[0] == 0
    server.requests.clear()
    second = launch(env={"STARTUP_URL": server.origin + "/start"})
    _, _, headers = server.wait_request("/start")
    assert "visit=remembered" in headers.get("Cookie", "")
    assert server.report() == {"before": "from the first run"}
    second.window()


def test_description_without_main_window_is_fatal(launch):
    app = launch(PROGRAM_TEST_APP, ["no-main-window"])
    status, _, err = app.wait_exit()
    assert status == 101
    assert err.strip().splitlines()[-1] == "Failed to get main window"


@pytest.mark.parametrize("folder", ["missing", "writable by others", "module writable by others"])
def test_web_process_part_that_cannot_be_trusted_is_fatal(launch, server, tmp_path, folder):
    # What is in that folder runs in every page's process: no folder, or one that anybody may
    # write in or holding a file anybody may write, and the program does not start.
    program = tmp_path / "bin" / "assistant"
    program.parent.mkdir()
    shutil.copy(ASSISTANT, program)
    part = tmp_path / "lib" / "assistant" / "web-process"
    if folder == "writable by others":
        part.mkdir(parents=True)
        part.chmod(0o777)
    elif folder == "module writable by others":
        shutil.copytree(ASSISTANT.parent.parent / "lib" / "assistant" / "web-process", part)
        part.chmod(0o755)
        (part / "libshell-web-process.so").chmod(0o757)
    app = launch(program, env={"STARTUP_URL": start_page(server)})
    status, _, err = app.wait_exit()
    assert status == 101
    last = err.strip().splitlines()[-1]
    prefix = "error while running shell application: the shell's web-process part "
    if folder == "missing":
        assert last == (prefix +
                        f"is missing: no folder {program.parent}/../lib/assistant/web-process")
    elif folder == "writable by others":
        assert last == prefix + f"in {part} is not used: others may write in it"
    else:
        assert last == (prefix + f"in {part} is not used: "
                        "libshell-web-process.so in it may be written by others")
    assert "/start" not in server.paths()


def test_no_display_is_fatal(launch, server):
    app = launch(env={"DISPLAY": None, "STARTUP_URL": start_page(server)})
    status, _, err = app.wait_exit()
    assert status == 101
    assert err.strip().splitlines()[-1].startswith(
        "error while running shell application: cannot open display")
    assert server.paths() == []


@pytest.mark.parametrize("address,said", [
    # It would run in the loading page, with the rights of built-in content.
    ("javascript:fetch('{origin}/ran')", 'scheme "javascript" is not http, https or file'),
    # The engine would drop the navigation without a word, and the ring would turn for good.
    ("http://127.0.0.1:9/", "port 9 is one that web pages may not use (it belongs to another "
     "protocol)"),
], ids=["script", "port of another protocol"])
def test_startup_url_that_is_not_a_web_address_is_fatal(launch, server, address, said):
    app = launch(env={"STARTUP_URL": address.format(origin=server.origin)})
    status, _, err = app.wait_exit()
    assert status == 101
    assert err.strip().splitlines()[-1] == "refusing the start-up address in STARTUP_URL: " + said
    assert server.paths() == []


def test_closing_the_window_ends_the_program(launch, server):
    app = launch(env={"STARTUP_URL": start_page(server)})
    server.wait_request("/start")
    close_window(app.env, app.window(), app.process)
    status, _, _ = app.wait_exit()
    assert status == 0


def test_termination_signal_ends_the_program_cleanly(launch, server):
    app = launch(env={"STARTUP_URL": start_page(server)})
    server.wait_request("/start")
    app.window()
    app.process.terminate()
    status, _, _ = app.wait_exit()
    assert status == 0


LATE_WRITER = """<!doctype html><title>start</title><script>
    const before = { cookie: document.cookie, stored: localStorage.getItem("late") };
    document.cookie = "late=kept; Max-Age=3600; Path=/";
    localStorage.setItem("late", "kept");
    fetch("/report", { method: "POST", body: JSON.stringify(before) });
</script>"""


@pytest.mark.parametrize("ending", ["closed", "terminated"])
def test_storage_written_just_before_the_end_survives(launch, server, ending):
    server.page("/start", LATE_WRITER)
    first = launch(env={"STARTUP_URL": server.origin + "/start"})
    window = first.window()
    assert server.report() == {"cookie": "", "stored": None}
    # The page wrote both a moment ago; the program ends at once.
    if ending == "closed":
        close_window(first.env, window, first.process)
    else:
        first.process.terminate()
    assert first.wait_exit()[0] == 0
    second = launch(env={"STARTUP_URL": server.origin + "/start"})
    assert server.report() == {"cookie": "late=kept", "stored": "kept"}
    second.window()
