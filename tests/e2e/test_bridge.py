"""The command bridge as pages meet it: replies, refusals, and what hostile pages cannot do."""

import json
import time
import urllib.parse

import pytest

from conftest import PROGRAM_TEST_APP

OUTCOME = """
async function outcome(promise) {
    try { return { ok: true, value: await promise }; }
    catch (error) { return { ok: false, error, type: typeof error }; }
}
function report(value) {
    return fetch("/report", { method: "POST", body: JSON.stringify(value) });
}
"""


def remote_page(server, path, body):
    return server.page(path, f"<!doctype html><title>remote</title><script>{OUTCOME}\n{body}"
                             "</script>")


def test_remote_start_page_gets_greet_but_no_module_command(launch, server):
    url = remote_page(server, "/calls", """
        const invoke = window.__SHELL__.core.invoke;
        (async () => report([
            await outcome(invoke("greet", { name: "Ada" })),
            await outcome(invoke("greet", { name: null })),
            await outcome(invoke("greet", new Uint8Array([104, 105]))),
            await outcome(invoke("greet")),
            await outcome(invoke("Greet", { name: "Ada" })),
            await outcome(invoke("plugin:window|title")),
            await outcome(invoke("plugin:opener|open_url", { url: "https://example.test/" })),
            await outcome(invoke("plugin:nosuch|thing")),
        ]))();
    """)
    launch(env={"STARTUP_URL": url})
    got = server.report()
    wrapper = "invalid args `name` for command `greet`: "
    assert got == [
        {"ok": True, "value": "Hello, Ada! You've been greeted from C++!"},
        {"ok": False, "type": "string",
         "error": wrapper + "invalid type: null, expected a borrowed string"},
        {"ok": False, "type": "string", "error": wrapper +
         "command greet expected a value for key name but the IPC call used a bytes payload"},
        {"ok": False, "type": "string", "error": wrapper + "command greet missing required key name"},
        {"ok": False, "type": "string", "error": "Command Greet not found"},
        {"ok": False, "type": "string", "error": "Command plugin:window|title not allowed by ACL"},
        {"ok": False, "type": "string",
         "error": "Command plugin:opener|open_url not allowed by ACL"},
        {"ok": False, "type": "string", "error": "Command plugin:nosuch|thing not allowed by ACL"},
    ]


def test_page_scripts_cannot_reach_the_native_side_but_through_invoke(launch, server):
    # The shell's way to the native side is taken by the page API before any page script runs;
    # what a page gives invoke that is no call is refused there, and the bridge works on.
    url = remote_page(server, "/garbage", """
        const invoke = window.__SHELL__.core.invoke;
        (async () => report({
            connector: typeof window.__shellConnect,
            bytesConnector: typeof window.__shellConnectBytes,
            handlers: typeof window.webkit?.messageHandlers,
            refused: [
                await outcome(invoke(5)),
                await outcome(invoke("greet", { name: 1n })),
            ],
            after: await outcome(invoke("greet", { name: "still" })),
        }))();
    """)
    launch(env={"STARTUP_URL": url})
    got = server.report()
    assert got["connector"] == "undefined"
    assert got["bytesConnector"] == "undefined"
    assert got["handlers"] == "undefined"
    assert got["refused"] == [
        {"ok": False, "type": "string", "error": "the command name must be a string"},
        {"ok": False, "type": "string", "error": "TypeError: JSON.stringify cannot serialize BigInt."},
    ]
    assert got["after"] == {"ok": True, "value": "Hello, still! You've been greeted from C++!"}


def test_local_pages_get_granted_commands_only(launch, server):
    calls = [["plugin:app|name", {}], ["plugin:app|version", {}], ["plugin:app|identifier", {}],
             ["plugin:app|bundle_type", {}], ["plugin:window|set_title", {"title": "x"}],
             ["plugin:opener|open_path", {"path": "/tmp"}], ["plugin:app|app_hide", {}],
             ["greet", "BYTES"], ["nothing", {}]]
    query = urllib.parse.urlencode({"report": server.origin + "/report",
                                    "calls": json.dumps(calls)})
    launch(PROGRAM_TEST_APP, ["pages", "bridge.html?" + query])
    got = server.report()
    refused = lambda key: {"ok": False, "type": "string", "error": f"Command {key} not allowed by ACL"}
    assert got == [
        {"ok": True, "value": "shell-test-app"},
        {"ok": True, "value": "0.1.0"},
        {"ok": True, "value": "com.zelnorix.shelltest"},
        {"ok": True, "value": None},
        refused("plugin:window|set_title"),
        refused("plugin:opener|open_path"),
        refused("plugin:app|app_hide"),
        {"ok": False, "type": "string", "error": "invalid args `name` for command `greet`: command "
         "greet expected a value for key name but the IPC call used a bytes payload"},
        {"ok": False, "type": "string", "error": "Command nothing not found"},
    ]


def test_remote_frame_in_a_local_page_reaches_nothing(launch, server):
    server.page("/frame.html", f"""<!doctype html><script>{OUTCOME}
        const seen = {{}};
        seen.global = typeof window.__SHELL__;
        seen.connector = typeof window.__shellConnect;
        try {{ seen.parentGlobal = typeof parent.__SHELL__; }} catch (e) {{ seen.parentGlobal = "blocked"; }}
        try {{ seen.topGlobal = typeof top.__SHELL__; }} catch (e) {{ seen.topGlobal = "blocked"; }}
        report(seen);
    </script>""")
    query = urllib.parse.urlencode({"report": server.origin + "/report",
                                    "frame": server.origin + "/frame.html"})
    launch(PROGRAM_TEST_APP, ["pages", "frame_host.html?" + query])
    reports = [server.report(), server.report()]
    own = next(r for r in reports if "own" in r)
    frame = next(r for r in reports if "own" not in r)
    assert own["own"] == {"ok": True, "value": "com.zelnorix.shelltest"}
    assert frame == {"global": "undefined", "connector": "undefined", "parentGlobal": "blocked",
                     "topGlobal": "blocked"}


@pytest.mark.parametrize("how", ["location", "frame-top", "redirect"])
def test_remote_content_cannot_move_the_window_to_built_in_pages(launch, server, how):
    # Built-in pages run with local rights; a remote page, a remote frame in it, or a server
    # redirect must not open one with an address of its choosing. Calls the remote page
    # keeps making meanwhile stay remote.
    landed = "app://localhost/landed.html?" + urllib.parse.urlencode(
        {"report": server.origin + "/report"})
    server.page("/framed", f"""<!doctype html><script>
        top.location.href = {json.dumps(landed)};
    </script>""")
    url = remote_page(server, "/leaving", f"""
        const invoke = window.__SHELL__.core.invoke;
        const fire = () => {{
            for (let i = 0; i < 25; i++) {{
                invoke("plugin:app|identifier").then(
                    (v) => navigator.sendBeacon("/beacon", "ALLOWED " + v),
                    (e) => navigator.sendBeacon("/beacon", "REFUSED " + e));
            }}
        }};
        fire();
        const firing = setInterval(fire, 0);
        if ({json.dumps(how)} === "location") {{
            setTimeout(() => {{ location.href = {json.dumps(landed)}; }}, 50);
        }} else {{
            const frame = document.createElement("iframe");
            frame.src = "/framed";
            document.documentElement.append(frame);
        }}
        setTimeout(() => {{ clearInterval(firing); report({{ stayed: location.href }}); }}, 1500);
    """)
    if how == "redirect":
        server.routes["/bounce"] = (302, {"Location": landed}, "")
        url = server.origin + "/bounce"
    launch(PROGRAM_TEST_APP, ["pages", "index.html", url])
    if how == "redirect":
        server.wait_request("/bounce")
        with pytest.raises(AssertionError, match="no report"):
            server.report(timeout=3)
        return
    assert server.report() == {"stayed": url}
    time.sleep(0.5)
    beacons = [body for path, body in server.bodies if path == "/beacon"]
    assert beacons, "the remote page's calls were answered"
    assert all(b == "REFUSED Command plugin:app|identifier not allowed by ACL" for b in beacons), \
        [b for b in beacons if not b.startswith("REFUSED")]


def test_a_call_refused_before_it_is_read_still_settles(launch, server):
    url = remote_page(server, "/deep", """
        let deep = {};
        for (let i = 0; i < 2000; i++) deep = { deep };
        (async () => report([
            await outcome(window.__SHELL__.core.invoke("greet", deep)),
            await outcome(window.__SHELL__.core.invoke("greet", { name: "after" })),
        ]))();
    """)
    launch(env={"STARTUP_URL": url})
    assert server.report() == [
        {"ok": False, "type": "string", "error": "malformed command call: nested too deeply"},
        {"ok": True, "value": "Hello, after! You've been greeted from C++!"},
    ]


@pytest.mark.slow
def test_a_flood_of_calls_is_answered_and_the_program_lives_on(launch, server):
    # Tens of thousands of replies at once used to let the engine collect a reply's value
    # while it still read it, and the program died within seconds.
    url = remote_page(server, "/flood", """
        const rounds = 4, perRound = 50000;
        let replies = 0;
        const counted = () => replies++;
        (async () => {
            for (let round = 0; round < rounds; round++) {
                const calls = [];
                for (let i = 0; i < perRound; i++) {
                    calls.push(window.__SHELL__.core.invoke("plugin:app|name").then(counted, counted));
                }
                await Promise.all(calls);
            }
            report({ replies, after: await outcome(window.__SHELL__.core.invoke("greet", { name: "x" })) });
        })();
    """)
    app = launch(env={"STARTUP_URL": url})
    got = server.report(timeout=120)
    assert got == {"replies": 200000,
                   "after": {"ok": True, "value": "Hello, x! You've been greeted from C++!"}}
    assert app.process.poll() is None


def test_a_call_too_large_is_refused_unread_and_the_bridge_lives_on(launch, server):
    # Four 200 MB calls once took the program to gigabytes; one over the limit is refused
    # before anything copies it.
    url = remote_page(server, "/large", """
        const big = "x".repeat(100 * 1024 * 1024);
        (async () => report({
            invoked: await outcome(window.__SHELL__.core.invoke("greet", { name: big })),
            after: await outcome(window.__SHELL__.core.invoke("greet", { name: "after" })),
        }))();
    """)
    app = launch(env={"STARTUP_URL": url})
    refusal = "command call too large: more than 16 MiB of text"
    assert server.report(timeout=60) == {
        "invoked": {"ok": False, "type": "string", "error": refusal},
        "after": {"ok": True, "value": "Hello, after! You've been greeted from C++!"},
    }
    assert app.process.poll() is None


def test_a_15_mib_name_comes_back_whole_and_16_mib_of_bytes_are_read_as_bytes(launch, server):
    # The long string is read and written in runs; what needs escaping around it must survive.
    url = remote_page(server, "/large-payloads", """
        const invoke = window.__SHELL__.core.invoke;
        const name = "\\u00e9\\"\\\\\\n" + "x".repeat(15 * 1048576 - 16) + "\\ud83d\\ude00\\u2028<>";
        (async () => {
            const greeting = await outcome(invoke("greet", { name }));
            report({
                whole: greeting.ok && greeting.value === `Hello, ${name}! You've been greeted from C++!`,
                bytes: await outcome(invoke("greet", new Uint8Array(16 * 1048576))),
                over: await outcome(invoke("greet", new Uint8Array(16 * 1048576 + 1))),
            });
        })();
    """)
    app = launch(env={"STARTUP_URL": url})
    wrapper = "invalid args `name` for command `greet`: "
    assert server.report(timeout=60) == {
        "whole": True,
        "bytes": {"ok": False, "type": "string", "error": wrapper +
                  "command greet expected a value for key name but the IPC call used a bytes payload"},
        "over": {"ok": False, "type": "string",
                 "error": "command call too large: more than 16 MiB of bytes"},
    }
    assert app.process.poll() is None
