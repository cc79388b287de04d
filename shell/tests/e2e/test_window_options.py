"""Window settings the program itself leaves at their defaults, through the shell test
program: storage that is forgotten, a proxy, window-manager functions, a parent window."""

import urllib.parse

import pytest

from conftest import SHELL_TEST_APP
from harness import close_window, wait_until


def storage_page(server, visit=None):
    query = {"report": server.origin + "/report"}
    if visit:
        query["visit"] = visit
    return "storage.html?" + urllib.parse.urlencode(query)


def run_twice(launch, server, *options):
    reports = []
    for _ in range(2):
        app = launch(SHELL_TEST_APP, ["options", storage_page(server), *options])
        reports.append(server.report())
        close_window(app.env, app.window(), app.process)
        app.wait_exit()
    return reports


@pytest.mark.slow
def test_site_storage_is_kept_and_an_incognito_window_keeps_nothing(launch, server):
    assert run_twice(launch, server) == [{"local": None}, {"local": "earlier run"}]
    assert run_twice(launch, server, "incognito") == [{"local": None}, {"local": None}]


def test_a_window_with_a_proxy_sends_its_requests_there(launch, server):
    # The test server plays the proxy: it sees the full address of what the page asked for.
    server.routes["http://example.test/through-proxy"] = (
        200, {"Content-Type": "text/html"}, "<!doctype html><title>proxied</title>")
    launch(SHELL_TEST_APP, ["options", storage_page(server, "http://example.test/through-proxy"),
                            f"proxy={server.origin}"])
    server.report()
    server.wait_request("http://example.test/through-proxy")


def test_window_manager_functions_and_parent(launch, server):
    app = launch(SHELL_TEST_APP, ["options", storage_page(server), "fixed", "child"])
    server.report()

    def windows():
        found = app.visible_windows()
        return found if len(found) == 2 else None

    by_title = {app.title(w): w for w in wait_until(windows, what="both windows")}
    main, child = by_title["Shell Test"], by_title["Shell Test Child"]
    assert f"window id # {hex(int(main))}" in app.xprop(child, "WM_TRANSIENT_FOR")
    # Motif hints: flags, functions, decorations... functions 1 = all, else a bit set where
    # 2 resize, 4 move, 8 minimize, 16 maximize, 32 close.
    hints = app.xprop(main, "_MOTIF_WM_HINTS").split("=")[1].split(",")
    functions = int(hints[1], 0)
    assert functions & 2 and functions & 4 and functions & 32
    assert not functions & 8 and not functions & 16 and not functions & 1
