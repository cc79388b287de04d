// Asks the core modules what they know and reports every answer, settled, in one record.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const query = new URLSearchParams(location.search);

const calls = {
    title: ["window|title"],
    innerSize: ["window|inner_size"],
    outerSize: ["window|outer_size"],
    innerPosition: ["window|inner_position"],
    outerPosition: ["window|outer_position"],
    scaleFactor: ["window|scale_factor"],
    theme: ["window|theme"],
    visible: ["window|is_visible"],
    decorated: ["window|is_decorated"],
    resizable: ["window|is_resizable"],
    closable: ["window|is_closable"],
    enabled: ["window|is_enabled"],
    maximizable: ["window|is_maximizable"],
    minimizable: ["window|is_minimizable"],
    fullscreen: ["window|is_fullscreen"],
    maximized: ["window|is_maximized"],
    minimized: ["window|is_minimized"],
    alwaysOnTop: ["window|is_always_on_top"],
    focused: ["window|is_focused"],
    titleOfMissing: ["window|title", { label: "nowhere" }],
    titleByLabel: ["window|title", { label: "main" }],
    windows: ["window|get_all_windows"],
    monitors: ["window|available_monitors"],
    primary: ["window|primary_monitor"],
    current: ["window|current_monitor"],
    monitorAtCorner: ["window|monitor_from_point", { x: 10, y: 10 }],
    monitorFarAway: ["window|monitor_from_point", { x: 50000, y: 50000 }],
    monitorBadPoint: ["window|monitor_from_point", { x: "10" }],
    webviews: ["webview|get_all_webviews"],
    webviewSize: ["webview|webview_size"],
    webviewPosition: ["webview|webview_position"],
    devtools: ["webview|internal_toggle_devtools"],
    appName: ["app|name"],
    appVersion: ["app|version"],
    appIdentifier: ["app|identifier"],
    appConfig: ["path|resolve_directory", { directory: "appConfig" }],
    appLog: ["path|resolve_directory", { directory: "appLog" }],
    appDataFile: ["path|resolve_directory", { directory: "appData", path: "a/../notes.txt" }],
    home: ["path|resolve_directory", { directory: "home" }],
    runtime: ["path|resolve_directory", { directory: "runtime" }],
    download: ["path|resolve_directory", { directory: "download" }],
    unknownDirectory: ["path|resolve_directory", { directory: "attic" }],
    joined: ["path|join", { paths: ["/a", "b/", "../c", "d.txt"] }],
    resolved: ["path|resolve", { paths: ["x", "./y"] }],
    normalized: ["path|normalize", { path: "a//b/./../c/" }],
    base: ["path|basename", { path: "/tmp/report.tar.gz", ext: ".gz" }],
    dir: ["path|dirname", { path: "/tmp/report.tar.gz" }],
    ext: ["path|extname", { path: "/tmp/report.tar.gz" }],
    absolute: ["path|is_absolute", { path: "relative/path" }],
    joinNotList: ["path|join", { paths: "a/b" }],
    fromFile: ["image|from_path", { path: query.get("png") ?? "" }],
    fromMissingFile: ["image|from_path", { path: "/nonexistent/picture.png" }],
    badBytes: ["image|from_bytes", new Uint8Array([1, 2, 3, 4])],
    shortImage: ["image|new", { rgba: [1, 2, 3], width: 1, height: 1 }],
    emptyImage: ["image|new", { rgba: [], width: 0, height: 3 }],
    closeUnknown: ["resources|close", { rid: 999999 }],
};

const results = {};
for (const [name, [command, args]] of Object.entries(calls)) {
    results[name] = await outcome(invoke(`plugin:${command}`, args));
}

// Raw bytes arrive as a Uint8Array; the report shows them as a list and says so.
const bytesOf = async (call) => {
    const result = await outcome(call);
    return result.ok
        ? { ok: true, value: Array.from(result.value), bytes: result.value instanceof Uint8Array }
        : result;
};

// A picture made from raw pixels comes back as it went in, until it is closed.
const pixels = [255, 0, 0, 255, 0, 0, 255, 128];
const made = await outcome(invoke("plugin:image|new", { rgba: pixels, width: 2, height: 1 }));
results.made = made;
if (made.ok) {
    const rid = made.value;
    results.madeSize = await outcome(invoke("plugin:image|size", { rid }));
    results.madeRgba = await bytesOf(invoke("plugin:image|rgba", { rid }));
    results.closed = await outcome(invoke("plugin:resources|close", { rid }));
    results.sizeAfterClose = await outcome(invoke("plugin:image|size", { rid }));
    results.closedTwice = await outcome(invoke("plugin:resources|close", { rid }));
}
if (results.fromFile.ok) {
    const rid = results.fromFile.value;
    results.fileSize = await outcome(invoke("plugin:image|size", { rid }));
    results.fileRgba = await bytesOf(invoke("plugin:image|rgba", { rid }));
}

// A picture the engine encodes, sent as raw bytes.
const canvas = document.createElement("canvas");
canvas.width = 3;
canvas.height = 2;
const context = canvas.getContext("2d");
context.fillStyle = "rgb(0, 255, 0)";
context.fillRect(0, 0, 3, 2);
const png = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
const encoded = new Uint8Array(await png.arrayBuffer());
const decoded = await outcome(invoke("plugin:image|from_bytes", encoded));
results.decoded = decoded;
if (decoded.ok) {
    results.decodedSize = await outcome(invoke("plugin:image|size", { rid: decoded.value }));
    results.decodedRgba = await bytesOf(invoke("plugin:image|rgba", { rid: decoded.value }));
}

await report(results);
