"""Pages' notifications through a stand-in notification service on the test's session bus:
who may show them, what the service is sent, and a click coming back to the page."""

import subprocess

REPORTER = """<script>
const report = (data) => fetch("/report", { method: "POST", body: JSON.stringify(data) });
</script>"""

START_PAGE = REPORTER + """<title>start</title>
<script>
report({ hello: typeof Notification, p: typeof Notification !== "undefined" && Notification.permission });
window.addEventListener("focus", () => report({ event: "focus" }));
window.addEventListener("blur", () => report({ event: "blur" }));
document.onclick = (async () => {
    const answer = await Notification.requestPermission();
    report({ permission: answer, frame: false });
    if (answer !== "granted") return;
    const note = new Notification("Build <finished>", { body: "<b>all</b> green & done" });
    note.onshow = () => report({ event: "show" });
    note.onclick = () => report({ event: "click" });
    note.onclose = () => report({ event: "close" });
});
</script>
<iframe src="FRAME"></iframe>"""

ASKING_PAGE = REPORTER + """<script>
Notification.requestPermission().then((answer) =>
    report({ permission: answer, frame: window !== window.top, origin: location.origin }));
</script>"""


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


def test_explore(launch, server, fake_service):
    calls = fake_service("fake_desktop_services.py", "notifications")
    other = server.origin.replace("127.0.0.1", "localhost")
    server.page("/frame", ASKING_PAGE)
    server.page("/other", ASKING_PAGE)
    start = server.page("/start", START_PAGE.replace("FRAME", other + "/frame"))
    app = launch(env={"STARTUP_URL": start})
    window = app.window()
    import time; time.sleep(2)
    subprocess.run(["xdotool", "mousemove", "--window", window, "400", "500", "click", "1"], env=app.env)
    for _ in range(4):
        try:
            print(server.report(10))
        except AssertionError:
            app.stop(); print(app._output[1][-3000:]); raise
    print(calls())
    take_focus_away(app.env)
    import time; time.sleep(1)
    bus_call(app.env, "test.Control.Click", str(calls()[0]["id"]))
    for _ in range(4):
        try:
            print(server.report(5))
        except AssertionError:
            break
    print(calls())
    app.stop()
    print(app._output[1][-3000:])
