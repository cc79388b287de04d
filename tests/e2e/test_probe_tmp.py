import json, subprocess, time, sys, os
from test_editing import HERE, xdotool, x
DROP = """<!doctype html><meta charset="utf-8"><title>upload</title>
<body style="margin:0;height:100vh"><div id="zone" style="position:absolute;left:0;top:0;width:100%;height:100%">drop here</div>
<script>
  if (HANDLE) {
  zone.addEventListener("dragover", (e) => { e.preventDefault(); });
  zone.addEventListener("drop", (e) => { e.preventDefault();
    fetch("/dropped", {method: "POST", body: JSON.stringify({files: [...e.dataTransfer.files].map(f => [f.name, f.size]), types: [...e.dataTransfer.types], uris: e.dataTransfer.getData("text/uri-list"), items: [...e.dataTransfer.items].map(i => [i.kind, i.type])})}); });
  }
  document.addEventListener("dragenter", () => fetch("/dragenter"));
  fetch("/shown");
</script>"""
import pytest
@pytest.mark.parametrize("handle", ["true"])
def test_probe(launch, server, tmp_path, handle):
    f = tmp_path / "report.pdf"; f.write_bytes(b"x" * 1234)
    app = launch(env={"STARTUP_URL": server.page("/p", DROP.replace("HANDLE", handle))})
    window = app.window()
    server.wait_request("/shown")
    src = subprocess.Popen(["/usr/bin/python3", str(HERE / "drag_source.py"), "files", str(f)], env=app.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    assert src.stdout.readline().strip() == "ready"
    sw = x("xdotool", "search", "--name", "^files$", env=app.env).stdout.split()[0]
    xdotool(app, "windowmove", "--sync", sw, "900", "100")
    xdotool(app, "windowmove", "--sync", window, "100", "100")
    time.sleep(0.5)
    print(x("xdotool", "getwindowgeometry", sw, env=app.env).stdout, x("xdotool", "getwindowgeometry", window, env=app.env).stdout)
    xdotool(app, "mousemove", "950", "150", "mousedown", "1")
    for dx in range(10, 60, 10):
        xdotool(app, "mousemove", str(950 - dx), "150"); time.sleep(0.05)
    for p in range(10):
        xdotool(app, "mousemove", str(200 + p*5), "200"); time.sleep(0.1)
    print(x("xdotool", "getmouselocation", env=app.env).stdout)
    time.sleep(0.5)
    print("under:", x("xdotool", "getmouselocation", env=app.env).stdout)
    xdotool(app, "mouseup", "1")
    time.sleep(4)
    src.terminate()
    out = src.communicate()[0]
    print("SOURCE:", out)
    print("BODIES:", server.bodies, [r[1] for r in server.requests])
    print("URI after:", app.title(window))
    app.stop(); print("APPERR", [l for l in app._output[1].splitlines() if "DBG" in l][:5])
