"""One instance per user session: a second start hands over to the running program."""

from Xlib import X, display as xdisplay

from harness import wait_until, x


def focused_window(env):
    return int(x("xdotool", "getwindowfocus", env=env).stdout.strip() or 0)


def test_second_start_brings_the_first_window_forward_and_ends(launch, server, tmp_path):
    start = server.page("/start", "<!doctype html><title>start</title><p>start")
    first = launch(env={"STARTUP_URL": start})
    server.wait_request("/start")
    window = int(first.window(), 0)

    # Another client takes the focus, as another program on the desktop would.
    connection = xdisplay.Display(first.env["DISPLAY"])
    other = connection.screen().root.create_window(0, 0, 200, 200, 0, X.CopyFromParent)
    other.map()
    connection.sync()
    wait_until(lambda: other.get_attributes().map_state == X.IsViewable, what="the other window")
    other.set_input_focus(X.RevertToParent, X.CurrentTime)
    connection.sync()
    wait_until(lambda: focused_window(first.env) == other.id, what="the other window's focus")

    # Folders of its own show whether the second process built anything that stores data.
    own = tmp_path / "second"
    second = launch(env={"STARTUP_URL": start, "XDG_DATA_HOME": str(own / "data"),
                         "XDG_CACHE_HOME": str(own / "cache")})
    status, _, err = second.wait_exit()
    assert status == 0, err
    assert not (own / "data" / "com.zelnorix.assistant").exists()
    assert not (own / "cache" / "com.zelnorix.assistant").exists()
    assert [p for p in server.paths() if p == "/start"] == ["/start"]

    wait_until(lambda: focused_window(first.env) == window, what="the first window's focus")
    assert first.process.poll() is None
    connection.close()


def test_starts_without_a_session_bus(launch, server, tmp_path):
    start = server.page("/start", "<!doctype html><title>start</title><p>start")
    app = launch(env={"STARTUP_URL": start,
                      "DBUS_SESSION_BUS_ADDRESS": f"unix:path={tmp_path}/no-bus"})
    server.wait_request("/start")
    app.window()
    assert app.process.poll() is None


def test_second_start_for_another_address_says_it_was_not_taken(launch, server):
    start = server.page("/start", "<!doctype html><title>start</title><p>start")
    other = server.page("/other", "<!doctype html><title>other</title><p>other")
    first = launch(env={"STARTUP_URL": start})
    server.wait_request("/start")
    first.window()

    same = launch(env={"STARTUP_URL": start})
    status, _, err = same.wait_exit()
    assert (status, err) == (0, "")

    second = launch(env={"STARTUP_URL": other})
    status, _, err = second.wait_exit()
    assert status == 0
    assert err.splitlines() == [f"assistant is already running, at {start}: its window "
                                f"was raised, and the start-up address {other} was not taken"]
    assert "/other" not in server.paths()
