"""Pages' notifications through a stand-in notification service on the test's session bus:
who may show them, what the service is sent, and a click coming back to the page."""

import subprocess
import urllib.parse

import pytest

from conftest import PROGRAM_TEST_APP
from harness import wait_until

# Pages ask on a click: the engine lets a page ask for notifications only from a user's gesture.
ASKING_PAGE = """<!doctype html><title>asking</title>
<style>html, body { margin: 0; height: 100%; }</style>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
window.addEventListener("focus", () => report({ event: "focus" }));
window.addEventListener("blur", () => report({ event: "blur" }));
window.addEventListener("load", () => report({ event: "ready" }));
function notify(title, options, then = {}) {
    const note = new Notification(title, options);
    for (const event of ["show", "click", "close"]) {
        note.addEventListener(event, () => {
            report({ event, title });
            then[event]?.(note);
        });
    }
}
// The first is dismissed on the desktop, the second clicked there, the third closed by the page.
document.onclick = async () => {
    const answer = await Notification.requestPermission();
    report({ permission: answer });
    if (answer !== "granted") return;
    notify("Build <finished>", { body: "<b>all</b> green & done" }, { close: () =>
        notify("Second", {}, { click: () =>
            notify("Third", {}, { show: (third) => third.close() }) }) });
};
</script>"""

FRAME_HOST = """<!doctype html><title>host</title>
<style>html, body { margin: 0; height: 100%; } iframe { border: 0; width: 100%; height: 100%; }
</style><iframe src="FRAME"></iframe>"""

MOVE_AWAY = """<!doctype html><script>location.href = "TARGET";</script>"""


def next_event(server, wanted):
    """Skips reports up to the one that has `wanted`; answers it."""
    while True:
        got = server.report()
        if wanted in got.values() or wanted in got:
            return got


def answer_to_a_click(app, server):
    """Clicks the page once it is ready, so that it asks to notify as a user's gesture lets
    it; the answer it reports."""
    window = app.window()
    next_event(server, "ready")
    app.click(window, 300, 350)
    return next_event(server, "permission")


def bus_call(env, method, *args):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                    "--object-path", "/org/freedesktop/Notifications", "--method", method, *args],
                   env=env, check=True, capture_output=True, timeout=20)


def take_focus_away(env):
    from Xlib import X, display

    connection = display.Display(env["DISPLAY"])
    connection.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)
    connection.sync()
    connection.close()


def test_start_page_notifies_and_a_click_raises_the_window(launch, server, fake_service):
    calls = fake_service("fake_desktop_services.py", "notifications")
    app = launch(env={"STARTUP_URL": server.page("/start", ASKING_PAGE)})
    assert answer_to_a_click(app, server) == {"permission": "granted"}
    next_event(server, "show")

    (first,) = calls()
    assert first["method"] == "Notify"
    assert first["app_name"] == "Zelnor IT Assistant"
    assert first["summary"] == "Build <finished>"
    # The stand-in reads markup in bodies, so the page's text reaches it escaped.
    assert first["body"] == "&lt;b&gt;all&lt;/b&gt; green &amp; done"
    assert "default" in first["actions"]
    assert first["hints"]["desktop-entry"] == "com.zelnorix.assistant"

    bus_call(app.env, "test.Control.Dismiss", str(first["id"]))
    assert next_event(server, "close") == {"event": "close", "title": "Build <finished>"}
    assert next_event(server, "show") == {"event": "show", "title": "Second"}

    take_focus_away(app.env)
    next_event(server, "blur")
    second = calls()[-1]
    bus_call(app.env, "test.Control.Click", str(second["id"]))
    # The window is raised and takes the focus, and the page hears the click, in either order.
    heard = []
    while not {"click", "focus"} <= {r.get("event") for r in heard}:
        heard.append(server.report())
    assert {"event": "click", "title": "Second"} in heard

    # The clicked one may hear its `close` first, as the service takes it down.
    while next_event(server, "close") != {"event": "close", "title": "Third"}:
        pass
    third = next(c for c in calls() if c.get("summary") == "Third")
    wait_until(lambda: {"method": "CloseNotification", "id": third["id"]} in calls(),
               what="the page's own close to reach the service")


@pytest.mark.parametrize("case", ["another origin", "a frame of another origin", "no service"])
def test_who_may_not_notify(launch, server, fake_service, case):
    calls = fake_service("fake_desktop_services.py", "notifications") if case != "no service" \
        else (lambda: [])
    other = server.origin.replace("127.0.0.1", "localhost")
    server.page("/ask", ASKING_PAGE)
    start = {
        "another origin": MOVE_AWAY.replace("TARGET", other + "/ask"),
        "a frame of another origin": FRAME_HOST.replace("FRAME", other + "/ask"),
        "no service": ASKING_PAGE,
    }[case]
    app = launch(env={"STARTUP_URL": server.page("/start", start)})
    assert answer_to_a_click(app, server) == {"permission": "denied"}
    assert calls() == []


def test_built_in_pages_notify(launch, server, fake_service):
    calls = fake_service("fake_desktop_services.py", "notifications")
    query = urllib.parse.urlencode({"report": server.origin + "/report"})
    app = launch(PROGRAM_TEST_APP, ["pages", "notify.html?" + query])
    assert answer_to_a_click(app, server) == {"permission": "granted"}
    next_event(server, "show")
    (notify,) = calls()
    assert (notify["summary"], notify["app_name"]) == ("From a built-in page", "Shell Test")


# A click anywhere asks and notifies; a click on the link in the corner saves a file.
NOTIFY_AND_SAVE_PAGE = """<!doctype html><title>both</title>
<style>html, body { margin: 0; height: 100%; }
a { position: fixed; left: 0; top: 0; width: 60px; height: 60px; }</style>
<a href="/file">file</a>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
window.addEventListener("load", () => report({ event: "ready" }));
document.onclick = async (event) => {
    if (event.target.closest("a")) return;
    const answer = await Notification.requestPermission();
    report({ permission: answer });
    new Notification("From the page").onshow = () => report({ event: "show" });
};
</script>"""


def test_pages_and_downloads_notify_under_one_name_and_icon(launch, server, fake_service, home):
    calls = fake_service("fake_desktop_services.py", "notifications")
    (home / "config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{home / "saved"}"\n')
    server.routes["/file"] = (200, {"Content-Type": "text/plain",
                                    "Content-Disposition": 'attachment; filename="notes & plans.txt"'},
                              "notes")
    app = launch(env={"STARTUP_URL": server.page("/start", NOTIFY_AND_SAVE_PAGE)})
    assert answer_to_a_click(app, server) == {"permission": "granted"}
    next_event(server, "show")
    app.click(app.window(), 20, 20)
    finished = wait_until(lambda: [c for c in calls() if c.get("summary") == "Download finished"],
                          what="the download's notice")
    page = next(c for c in calls() if c.get("summary") == "From the page")
    assert (page["app_name"], page["app_icon"], page["hints"]["desktop-entry"]) == \
        ("Zelnor IT Assistant", "com.zelnorix.assistant", "com.zelnorix.assistant")
    download = finished[0]
    assert (download["app_name"], download["app_icon"], download["hints"]["desktop-entry"]) == \
        (page["app_name"], page["app_icon"], page["hints"]["desktop-entry"])
    # This service reads markup: the file's name reaches it escaped.
    assert download["body"] == "\u201cnotes &amp; plans.txt\u201d is in saved"


# Sent at once after the user allows them; each ends shown or refused (closed unshown).
FLOODING_PAGE = """<!doctype html><title>flooding</title>
<style>html, body { margin: 0; height: 100%; }</style>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
window.addEventListener("load", () => report({ event: "ready" }));
document.onclick = async () => {
    const answer = await Notification.requestPermission();
    report({ permission: answer });
    let shown = 0, refused = 0;
    const settled = () => { if (shown + refused === 2000) report({ shown, refused }); };
    for (let i = 0; i < 2000; i++) {
        const note = new Notification("flood " + i);
        let seen = false;
        note.onshow = () => { seen = true; shown++; settled(); };
        note.onclose = () => { if (!seen) { refused++; settled(); } };
    }
};
</script>"""


def on_the_desktop(calls):
    """The ids the service holds open after the calls it logged, and how many it was asked to show."""
    open_now, asked = set(), 0
    for call in calls():
        if call["method"] == "Notify":
            open_now.add(call["id"])
            asked += 1
        else:
            open_now.discard(call["id"])
    return open_now, asked


def test_a_flood_of_notifications_is_bounded(launch, server, fake_service):
    calls = fake_service("fake_desktop_services.py", "notifications")
    app = launch(env={"STARTUP_URL": server.page("/start", FLOODING_PAGE)})
    assert answer_to_a_click(app, server) == {"permission": "granted"}
    # Sixty in a minute; the newest twenty stay, each newer one closing the oldest.
    assert server.report(timeout=60) == {"shown": 60, "refused": 1940}
    wait_until(lambda: len(on_the_desktop(calls)[0]) == 20, what="twenty left on the desktop")
    open_now, asked = on_the_desktop(calls)
    assert asked == 60
    assert {c["summary"] for c in calls() if c["id"] in open_now and c["method"] == "Notify"} == \
        {f"flood {i}" for i in range(40, 60)}


# Asked once on a click; then a hundred at once, and, once each is shown or refused, the page
# reloads itself, five rounds in all, each reporting what became of its hundred.
RELOADING_PAGE = """<!doctype html><title>reloading</title>
<style>html, body { margin: 0; height: 100%; }</style>
<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
const round = Number(sessionStorage.getItem("round") || 0);
function flood() {
    let shown = 0, refused = 0;
    const settled = () => {
        if (shown + refused < 100) return;
        sessionStorage.setItem("round", round + 1);
        report({ round, shown, refused }).then(() => { if (round < 4) location.reload(); });
    };
    for (let i = 0; i < 100; i++) {
        const note = new Notification(`round ${round} note ${i}`);
        let seen = false;
        note.onshow = () => { seen = true; shown++; settled(); };
        note.onclose = () => { if (!seen) { refused++; settled(); } };
    }
}
if (round === 0) {
    window.addEventListener("load", () => report({ event: "ready" }));
    document.onclick = async () => {
        const answer = await Notification.requestPermission();
        report({ permission: answer });
        if (answer === "granted") flood();
    };
} else if (Notification.permission === "granted") {
    flood();
} else {
    report({ round, permission: Notification.permission });
}
</script>"""


def test_reloading_does_not_renew_the_budget(launch, server, fake_service):
    calls = fake_service("fake_desktop_services.py", "notifications")
    app = launch(env={"STARTUP_URL": server.page("/start", RELOADING_PAGE)})
    assert answer_to_a_click(app, server) == {"permission": "granted"}
    rounds = [server.report(timeout=60) for _ in range(5)]
    assert [r["round"] for r in rounds] == [0, 1, 2, 3, 4]
    # The minute's sixty go to the first round; the origin has spent them however often its
    # page comes back.
    assert [r["shown"] for r in rounds] == [60, 0, 0, 0, 0]
    assert on_the_desktop(calls)[1] == 60
