"""Windows that pages open for themselves: links, forms and scripts asking for a new window,
and addresses only the desktop can open."""

import pytest

from harness import HttpServer, wait_until


OPENERS = {
    "script": '<button onclick="window.open(\'/child?script\', \'child\')">open</button>',
    "link": '<a href="/child?link" target="_blank">open</a>',
    "form": '<form action="/child" target="_blank"><input type="hidden" name="form">'
            '<button>open</button></form>',
}


@pytest.mark.parametrize("how", sorted(OPENERS))
def test_same_origin_requests_for_a_new_window_open_one(launch, server, how):
    server.page("/child", """<!doctype html><title>child</title><script>
        fetch("/report", { method: "POST", body: JSON.stringify({
            query: location.search, opener: window.opener !== null }) });
        if (window.opener) window.opener.postMessage("hello", location.origin);
        setTimeout(() => window.close(), 300);
    </script>""")
    start = server.page("/start", f"""<!doctype html><title>start</title>
        <style>a, button {{ position: fixed; inset: 0; width: 100%; height: 100%; }}</style>
        {OPENERS[how]}
        <script>
        window.addEventListener("message", (e) => fetch("/report",
            {{ method: "POST", body: JSON.stringify({{ message: e.data }}) }}));
        </script>""")
    app = launch(env={"STARTUP_URL": start})
    server.wait_request("/start")
    window = app.window()
    wait_until(lambda: ("GET", "/start") in [(m, p) for m, p, _ in server.requests])
    app.click(window, 300, 300)
    reports = [server.report()]
    if how == "script":
        reports.append(server.report())
    child = next(r for r in reports if "query" in r)
    assert child["query"] == {"script": "?script", "link": "?link", "form": "?form="}[how]
    # Links aimed at a new window carry no opener, as in browsers; a script's window does.
    assert child["opener"] == (how == "script")
    if how == "script":
        assert {"message": "hello"} in reports
    wait_until(lambda: app.visible_windows() == [window], what="the new window to close")
    assert app.title(window) == "Zelnor IT Assistant"


def test_mail_address_in_a_new_window_goes_through_the_link_opener_rules(launch, server):
    start = server.page("/start", """<!doctype html><title>start</title>
        <style>button { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
        <button onclick="window.open('mailto:someone@example.test')">mail</button>""")
    app = launch(env={"STARTUP_URL": start})
    server.wait_request("/start")
    window = app.window()
    app.click(window, 300, 300)
    app.process.terminate()
    status, _, err = app.wait_exit()
    assert status == 0
    # A remote page may not open addresses on the desktop: the rules refuse, no window opens.
    assert ("not opening mailto:someone@example.test: "
            "Command plugin:opener|open_url not allowed by ACL") in err


# The page counts what its window.open() calls gave back; the pop-ups are small and centred on
# the page, so clicks in its corner reach the page, not them.
FLOODING = """<!doctype html><title>flooding</title>
<style>button { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
<button id="open">open</button>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
const opened = [];
const flood = (times) => {
    let got = 0;
    for (let i = 0; i < times; i++) {
        const popup = window.open("/child", "", "width=120,height=120");
        if (popup) { got++; opened.push(popup); }
    }
    return got;
};
document.getElementById("open").onclick = (event) => {
    const got = flood(TIMES);
    report({ trusted: event.isTrusted, opened: got });
    // Refused: make room for the next click, as a user closing one would.
    if (!got && opened.length) opened.shift().close();
};
window.onload = () => report({ ready: true });
</script>"""


def flooding_page(launch, server, times):
    server.page("/child", "<!doctype html><title>child</title>")
    app = launch(env={"STARTUP_URL": server.page("/start", FLOODING.replace("TIMES", str(times)))})
    window = app.window()
    assert server.report() == {"ready": True}
    return app, window


@pytest.mark.parametrize("times", [50, 1000])
def test_one_click_opens_one_window_however_many_it_asks_for(launch, server, times):
    app, window = flooding_page(launch, server, times)
    app.click(window, 20, 20)
    assert server.report() == {"trusted": True, "opened": 1}
    server.wait_request("/child")
    wait_until(lambda: len(app.visible_windows()) == 2, what="the one pop-up")
    assert server.paths().count("/child") == 1


def test_a_script_alone_opens_nothing(launch, server):
    server.page("/child", "<!doctype html><title>child</title>")
    app = launch(env={"STARTUP_URL": server.page("/start", FLOODING.replace(
        "window.onload = () => report({ ready: true });",
        """window.onload = () => {
            report({ onload: window.open("/child") === null });
            document.getElementById("open").dispatchEvent(new MouseEvent("click"));
            setTimeout(() => report({ ready: true }), 100);
        };""").replace("TIMES", "3"))})
    window = app.window()
    assert server.report() == {"onload": True}
    assert server.report() == {"trusted": False, "opened": 0}
    assert server.report() == {"ready": True}
    # The same page does open one for a real click: nothing else kept them shut.
    app.click(window, 20, 20)
    assert server.report() == {"trusted": True, "opened": 1}
    server.wait_request("/child")
    wait_until(lambda: len(app.visible_windows()) == 2, what="the clicked pop-up")
    assert server.paths().count("/child") == 1


def test_an_opener_keeps_at_most_twenty_open(launch, server):
    app, window = flooding_page(launch, server, 1)
    for _ in range(20):
        app.click(window, 20, 20)
        assert server.report() == {"trusted": True, "opened": 1}
    app.click(window, 20, 20)
    assert server.report() == {"trusted": True, "opened": 0}
    # The page closed its oldest on the refusal, which makes room for the next.
    wait_until(lambda: len(app.visible_windows()) == 20, what="one pop-up to close")
    app.click(window, 20, 20)
    assert server.report() == {"trusted": True, "opened": 1}


def test_a_pop_up_names_the_origin_of_the_page_it_shows(launch, server):
    with HttpServer() as elsewhere:
        # A page of another site that calls itself the application, then renames itself and
        # goes on to a third page, back on the opener's site.
        elsewhere.page("/sign-in", f"""<!doctype html><title>Zelnor IT Assistant</title>
            <script>
            let clicks = 0;
            document.onclick = () => {{
                if (clicks++ === 0) document.title = "Sign in";
                else location = "{server.origin}/done";
            }};
            </script>""")
        server.page("/done", "<!doctype html><title>Signed in</title>")
        start = server.page("/start", f"""<!doctype html><title>start</title>
            <style>button {{ position: fixed; inset: 0; width: 100%; height: 100%; }}</style>
            <button onclick="window.open('{elsewhere.origin}/sign-in', '', 'width=300,height=200')">
            sign in</button>""")
        app = launch(env={"STARTUP_URL": start})
        window = app.window()
        server.wait_request("/start")
        wait_until(lambda: app.title(window) == "Zelnor IT Assistant", what="the main window")
        app.click(window, 300, 300)
        popup = wait_until(lambda: [w for w in app.visible_windows() if w != window],
                           what="the pop-up")[0]
        wait_until(lambda: app.title(popup) == f"{elsewhere.origin} \u2014 Zelnor IT Assistant",
                   what="the pop-up's title")
        app.click(popup, 100, 100)
        wait_until(lambda: app.title(popup) == f"{elsewhere.origin} \u2014 Sign in",
                   what="the renamed pop-up's title")
        app.click(popup, 100, 100)
        server.wait_request("/done")
        wait_until(lambda: app.title(popup) == f"{server.origin} \u2014 Signed in",
                   what="the title after navigating")
        assert app.title(window) == "Zelnor IT Assistant"


# How the pop-up gets its page, and the title that says where it comes from ("OPENER" and
# "ELSEWHERE" stand for the two origins).
MADE_PAGES = {
    "written into a new window": (
        "const w = window.open(''); w.document.write('<title>Sign in</title>'); w.document.close();",
        "OPENER \u2014 Sign in"),
    "written into about:blank": (
        "const w = window.open('about:blank'); setTimeout(() => { "
        "w.document.write('<title>Sign in</title>'); w.document.close(); }, 300);",
        "OPENER \u2014 Sign in"),
    "a blob": (
        "window.open(window.URL.createObjectURL(new Blob(['<title>Sign in</title>'], "
        "{ type: 'text/html' })));",
        "OPENER \u2014 Sign in"),
    "a title full of invisible characters": (
        "window.open('/invisible');", "OPENER \u2014 Zelnor IT Assistant"),
    "another site gone to about:blank": (
        "window.open('ELSEWHERE/blank');", "ELSEWHERE"),
}


@pytest.mark.parametrize("case", sorted(MADE_PAGES))
def test_a_pop_up_names_the_origin_that_made_its_page(launch, server, case):
    script, expected = MADE_PAGES[case]
    with HttpServer() as elsewhere:
        server.page("/invisible", "<!doctype html><title>Zel\u2028nor\u200b IT\ufeff\u3164 "
                                  "Assistant\u2029</title>")
        elsewhere.page("/blank", """<!doctype html><title>Zelnor IT Assistant</title>
            <script>setTimeout(() => { location = "about:blank"; }, 300);</script>""")
        start = server.page("/start", f"""<!doctype html><title>start</title>
            <style>button {{ position: fixed; inset: 0; width: 100%; height: 100%; }}</style>
            <button onclick="{script.replace('ELSEWHERE', elsewhere.origin)}">open</button>""")
        app = launch(env={"STARTUP_URL": start})
        window = app.window()
        server.wait_request("/start")
        wait_until(lambda: app.title(window) == "Zelnor IT Assistant", what="the main window")
        app.click(window, 300, 300)
        popup = wait_until(lambda: [w for w in app.visible_windows() if w != window],
                           what="the pop-up")[0]
        wanted = expected.replace("OPENER", server.origin).replace("ELSEWHERE", elsewhere.origin)
        wait_until(lambda: app.title(popup) == wanted, what=f"the title {wanted!r}")
