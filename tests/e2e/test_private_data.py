"""The user's site data (cookies, storage, caches) is theirs alone: its folders are the user's
only, whatever the umask, as browsers keep their profiles."""

import contextlib
import os
import stat

import pytest

PAGE = """<!doctype html><title>start</title><script>
    localStorage.setItem("kept", "private");
    indexedDB.open("private").onsuccess = () =>
        fetch("/report", { method: "POST", body: JSON.stringify({ stored: true }) });
</script>"""


@contextlib.contextmanager
def umask(mask):
    old = os.umask(mask)
    try:
        yield
    finally:
        os.umask(old)


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


@pytest.mark.parametrize("before", ["first start", "folders made wider before"])
def test_site_data_folders_are_the_users_alone(launch, server, home, before):
    data = home / "data" / "com.zelnorix.assistant"
    cache = home / "cache" / "com.zelnorix.assistant"
    if before != "first start":
        for folder in (data, cache):
            folder.mkdir(parents=True)
            folder.chmod(0o755)
    server.routes["/start"] = (200, {"Content-Type": "text/html",
                                     "Set-Cookie": "visit=private; Max-Age=3600; Path=/"}, PAGE)
    with umask(0o022):
        app = launch(env={"STARTUP_URL": server.origin + "/start"})
        assert server.report() == {"stored": True}
        app.window()
        app.process.terminate()
        assert app.wait_exit()[0] == 0

    assert (mode(data), mode(cache)) == (0o700, 0o700)
    # What the engine wrote inside follows the umask; the folder alone keeps others out.
    assert (data / "cookies.sqlite").is_file()
    assert (data / "storage").is_dir()
    assert mode(data / "cookies.sqlite") & 0o004, "the umask in force, else the test proves nothing"
