"""Who a call is judged as: the document that made it, never one that replaced it."""

from harness import HttpServer

OUTCOME = """
async function outcome(promise) {
    try { return { ok: true, value: await promise }; }
    catch (error) { return { ok: false, error, type: typeof error }; }
}
"""


def script_page(server, path, body):
    return server.page(path, "<!doctype html><title>page</title><style>button { position: fixed;"
                             " inset: 0; width: 100%; height: 100%; }</style><button>open</button>"
                             f"<script>{OUTCOME}\n{body}</script>")


def test_a_kept_call_function_of_a_left_document_is_refused_while_its_successor_calls(
        launch, server):
    # A page the rules grant nothing opens a pop-up of its own origin, which keeps the page's
    # invoke and sends the page on to an origin the rules grant the app module.
    with HttpServer() as granted:
        report = server.origin + "/report"
        granted_page = script_page(granted, "/granted", f"""
            outcome(window.__SHELL__.core.invoke("plugin:app|identifier")).then((own) =>
                fetch("{report}", {{ method: "POST", body: JSON.stringify({{ page: "granted", own }}) }}));
        """)
        # A left document's promises settle only through the pop-up's own `then`: the engine
        # runs no more jobs of a left document.
        script_page(server, "/keeper", f"""
            const kept = window.opener.__SHELL__.core.invoke;
            const settled = (promise) => new Promise((done) => Promise.prototype.then.call(
                promise, (value) => done({{ ok: true, value }}),
                (error) => done({{ ok: false, error, type: typeof error }})));
            const left = () => {{ try {{ window.opener.location.href; return false; }}
                                  catch {{ return true; }} }};
            (async () => {{
                const before = await settled(kept("plugin:app|identifier"));
                window.opener.location = "{granted_page}";
                while (!left()) {{ await new Promise((go) => setTimeout(go, 20)); }}
                const after = await settled(kept("plugin:app|identifier"));
                fetch("/report", {{ method: "POST",
                                    body: JSON.stringify({{ page: "keeper", before, after }}) }});
            }})();
        """)
        opener = script_page(server, "/opener", """
            document.querySelector("button").onclick = () => window.open("/keeper", "keeper");
            outcome(window.__SHELL__.core.invoke("plugin:app|identifier")).then((own) =>
                fetch("/report", { method: "POST", body: JSON.stringify({ page: "opener", own }) }));
        """)
        app = launch(args=["options", opener, "remote=" + granted.origin + "/*"])
        window = app.window()
        refused = "Command plugin:app|identifier not allowed by ACL"
        assert server.report() == {"page": "opener", "own": {
            "ok": False, "type": "string", "error": refused}}
        app.click(window, 300, 300)
        got = {}
        for _ in range(2):
            record = server.report()
            got[record.pop("page")] = record
        assert got == {
            "granted": {"own": {"ok": True, "value": "com.zelnorix.shelltest"}},
            "keeper": {
                "before": {"ok": False, "type": "string", "error": refused},
                "after": {"ok": False, "type": "string",
                          "error": "the document that made this call is no longer shown"},
            },
        }
        assert app.process.poll() is None


def test_a_document_back_from_the_page_cache_calls_as_before(launch, server):
    page = script_page(server, "/first", """
        window.addEventListener("pageshow", async (event) => {
            const own = await outcome(window.__SHELL__.core.invoke("plugin:app|identifier"));
            await fetch("/report", { method: "POST",
                                     body: JSON.stringify({ restored: event.persisted, own }) });
            if (!event.persisted) { location = "/second"; }
        });
    """)
    script_page(server, "/second", "history.back();")
    app = launch(args=["options", page, "remote=" + server.origin + "/*"])
    own = {"ok": True, "value": "com.zelnorix.shelltest"}
    assert server.report() == {"restored": False, "own": own}
    assert server.report() == {"restored": True, "own": own}
    assert app.process.poll() is None
