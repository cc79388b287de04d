"""A page's calls are its own for its whole life: routing itself and coming back keep them."""

import subprocess

import pytest

from harness import HttpServer, wait_until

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
