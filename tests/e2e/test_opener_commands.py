"""The link opener's commands through the page API of a built-in page, against fake desktop
services on the private session bus and fake launchers."""

import json
import urllib.parse

import pytest

from conftest import PROGRAM_TEST_APP

@pytest.fixture
def desktop_services(fake_service):
    return lambda which: fake_service("fake_desktop_services.py", which)


def run_steps(launch, server, steps, env=None):
    query = urllib.parse.urlencode({"report": server.origin + "/report",
                                    "steps": json.dumps(steps)})
    launch(PROGRAM_TEST_APP, ["pages", "opener_api.html?" + query], env=env)
    got = server.report()
    assert "error" not in got, got
    assert got["enumerable"] is False
    return got["results"]


def test_reveal_asks_the_file_manager_with_file_addresses(launch, server, desktop_services,
                                                          tmp_path):
    calls = desktop_services("both")
    odd = tmp_path / "a #1 100%.txt"
    odd.write_text("x")
    results = run_steps(launch, server, [["revealItemInDir", str(odd)],
                                         ["revealItemInDir", [str(odd), str(tmp_path)]]])
    assert results == [{"ok": True, "value": None}, {"ok": True, "value": None}]
    uri = "file://" + urllib.parse.quote(str(odd))
    assert calls() == [
        {"method": "ShowItems", "uris": [uri], "startup_id": ""},
        {"method": "ShowItems", "uris": [uri, "file://" + urllib.parse.quote(str(tmp_path))],
         "startup_id": ""},
    ]


def test_reveal_falls_back_to_the_portal(launch, server, desktop_services, tmp_path):
    calls = desktop_services("portal")
    item = tmp_path / "item.txt"
    item.write_text("x")
    results = run_steps(launch, server, [["revealItemInDir", [str(item), str(tmp_path)]]])
    assert results == [{"ok": True, "value": None}]
    (call,) = calls()
    assert call["method"] == "OpenDirectory"
    assert call["fd_target"] == str(item)  # the first path only


def test_reveal_of_a_missing_path_and_with_no_service(launch, server, tmp_path):
    results = run_steps(launch, server, [["revealItemInDir", str(tmp_path / "missing")],
                                         ["revealItemInDir", str(tmp_path)]])
    assert results[0] == {"ok": False, "type": "string", "error": "No such file or directory"}
    assert results[1]["ok"] is False
    assert "org.freedesktop.portal.Desktop" in results[1]["error"]


def test_open_url_scope_and_missing_launchers(launch, server, tmp_path):
    empty = tmp_path / "empty-bin"
    empty.mkdir()
    results = run_steps(launch, server, [
        ["openUrl", "https://example.test/"],
        ["openUrl", "HTTPS://example.test/"],
        ["openUrl", "https://example.test/", "firefox"],
        ["openUrl", "file:///etc/passwd"],
        ["openPath", "/tmp"],
    ], env={"PATH": str(empty)})
    assert results == [
        {"ok": False, "type": "string", "error": "No such file or directory"},
        {"ok": False, "type": "string", "error": "Not allowed to open url HTTPS://example.test/"},
        {"ok": False, "type": "string",
         "error": "Not allowed to open url https://example.test/ with firefox"},
        {"ok": False, "type": "string", "error": "Not allowed to open url file:///etc/passwd"},
        {"ok": False, "type": "string",
         "error": "Command plugin:opener|open_path not allowed by ACL"},
    ]
