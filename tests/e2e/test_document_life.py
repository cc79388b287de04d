"""A page's calls are its own for its whole life: routing itself and coming back keep them."""

import pytest

from harness import HttpServer, wait_until
from test_failures import FORM_PAGE, question_windows
from test_page_controls import keys

OUTCOME = """
async function outcome(promise) {
    try { return { ok: true, value: await promise }; }
    catch (error) { return { ok: false, error, type: typeof error }; }
}
function report(value) {
    return fetch(REPORT, { method: "POST", body: JSON.stringify(value) });
}
"""

ROUTES = {
    "none": "",
    "pushState": 'history.pushState({}, "", "/inbox/42");',
    "replaceState": 'history.replaceState({}, "", "/inbox/42");',
    "fragment": 'location.hash = "#/tickets/7";',
    "two-pushStates": 'history.pushState({}, "", "/inbox/42"); history.pushState({}, "", "/inbox/43");',
}
ROUTED = {"none": "/app", "pushState": "/inbox/42", "replaceState": "/inbox/42",
          "fragment": "/app#/tickets/7", "two-pushStates": "/inbox/43"}
# Pages visited before coming back: one leaves the page in the page cache; after three the
# cache has let it go, and Back loads it anew.
VISITED = {"page-cache": 1, "loaded-anew": 3}
GREETED = {"ok": True, "value": "Hello, Ada! You've been greeted from C++!"}


def app_page(server, habit, leave):
    body = f"""<!doctype html><title>app</title><script>
        const REPORT = "{server.origin}/report";
        {OUTCOME}
        const greet = () => outcome(window.__SHELL__.core.invoke("greet", {{ name: "Ada" }}));
        const at = () => location.pathname + location.hash;
        window.addEventListener("pageshow", async (event) => {{
            if (!sessionStorage.getItem("left")) {{
                {ROUTES[habit]}
                const routed = await greet();
                sessionStorage.setItem("left", "yes");
                await report({{ step: "routed", at: at(), greet: routed }});
                location = "{leave}";
                return;
            }}
            const back = {{ step: "back", persisted: event.persisted, at: at(), greet: await greet() }};
            history.pushState({{}}, "", "/inbox/99");
            back.again = await greet();
            report(back);
        }});
    </script>"""
    for path in ("/app", "/inbox/42", "/inbox/43"):
        server.page(path, body)
    return server.origin + "/app"


def away_pages(site, visited):
    site.page("/away", f"""<!doctype html><title>away</title><script>
        const step = Number(location.search.slice(1) || 1);
        setTimeout(() => step < {visited} ? location = "/away?" + (step + 1)
                                          : history.go(-{visited}), 100);
    </script>""")
    return site.origin + "/away"


CASES = [(habit, "same-origin") for habit in ROUTES] + [("pushState", "other-origin")]


@pytest.mark.parametrize("cache", sorted(VISITED))
@pytest.mark.parametrize("habit,leave", CASES, ids=[f"{h}-{l}" for h, l in CASES])
def test_a_page_that_routed_itself_calls_after_leaving_and_back(launch, server, habit, leave,
                                                                 cache):
    with HttpServer() as elsewhere:
        away = away_pages(server if leave == "same-origin" else elsewhere, VISITED[cache])
        launch(env={"STARTUP_URL": app_page(server, habit, away)})
        assert server.report() == {"step": "routed", "at": ROUTED[habit], "greet": GREETED}
        assert server.report() == {"step": "back", "persisted": cache == "page-cache",
                                   "at": ROUTED[habit], "greet": GREETED, "again": GREETED}


def answer_routing(route):
    def answer(handler):
        handler.rfile.read(int(handler.headers.get("Content-Length", 0)))
        handler._send(200, {"Content-Type": "text/html"}, f"""<!doctype html><title>answer</title>
            <script>{route} fetch("/report", {{ method: "POST", body: '"routed"' }});</script>""")
    return answer


@pytest.mark.parametrize("kind,habit,asks", [
    ("page", "pushState", False),
    ("form", "pushState", False),
    ("form", "replaceState", False),
    ("form", "fragment", True),
])
def test_a_reload_after_routing_asks_for_the_routed_address(launch, server, kind, habit, asks):
    # A form's answer that routes itself is an entry of its own, with no form to send again;
    # a fragment stays on the answer.
    server.routes["/submit"] = answer_routing(ROUTES[habit])
    server.page("/inbox/42", "<!doctype html><title>inbox</title>")
    if kind == "form":
        start = server.page("/form", FORM_PAGE)
    else:
        start = server.page("/app", "<!doctype html><title>app</title><script>"
                            f"{ROUTES[habit]} fetch('/report', {{ method: 'POST', body: "
                            "'\"routed\"' });</script>")
    app = launch(env={"STARTUP_URL": start})
    window = app.window()
    assert server.report() == "routed"
    keys(app, window, "F5")
    if asks:
        wait_until(lambda: question_windows(app), what="the question")
        return
    server.wait_request("/inbox/42")
    assert [(m, p) for m, p, _ in server.requests if p == "/inbox/42"] == [("GET", "/inbox/42")]
    assert not question_windows(app)
    assert [m for m, p, _ in server.requests if p == "/submit"] == (["POST"] if kind == "form"
                                                                      else [])


def test_a_pop_up_title_follows_its_page_through_routing_and_back(launch, server):
    with HttpServer() as elsewhere:
        elsewhere.page("/away", "<!doctype html><title>away</title>"
                       "<script>setTimeout(() => history.back(), 1500)</script>")
        server.page("/inbox", f"""<!doctype html><title>Inbox</title><script>
            document.onclick = () => {{
                history.pushState({{}}, "", "/inbox/42");
                document.title = "Message 42";
                setTimeout(() => location = "{elsewhere.origin}/away", 1000);
            }};</script>""")
        start = server.page("/start", """<!doctype html><title>start</title>
            <style>button { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
            <button onclick="window.open('/inbox', '', 'width=300,height=200')">open</button>""")
        app = launch(env={"STARTUP_URL": start})
        window = app.window()
        server.wait_request("/start")
        app.click(window, 300, 300)
        popup = wait_until(lambda: [w for w in app.visible_windows() if w != window],
                           what="the pop-up")[0]
        wait_until(lambda: app.title(popup) == f"{server.origin} \u2014 Inbox", what="its title")
        app.click(popup, 100, 100)
        wait_until(lambda: app.title(popup) == f"{server.origin} \u2014 Message 42",
                   what="the routed page's title")
        wait_until(lambda: app.title(popup) == f"{elsewhere.origin} \u2014 away",
                   what="the other site's title")
        wait_until(lambda: app.title(popup) == f"{server.origin} \u2014 Message 42",
                   what="the title after Back")
