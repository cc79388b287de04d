"""Windows that pages open for themselves: links, forms and scripts asking for a new window,
and addresses only the desktop can open."""

import pytest

from harness import wait_until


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
