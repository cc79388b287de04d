// Makes a tray icon through the tray module and reports the round trips and error texts,
// then answers what the desktop sends: a click hides the icon, a middle click renames it
// and takes its tooltip and picture, a scroll removes it. With
// ?leave=1 it makes an icon and loads a new document, which reports the icon gone.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const bus = window.__SHELL__.event;
const params = new URLSearchParams(location.search);
const tray = (command, args) => invoke(`plugin:tray|${command}`, args);
const settled = (command, args) => outcome(tray(command, args));

// Ids of icons a status icon watcher took, as "registered" events tell.
const registeredIds = new Set();

async function registered(id, timeout = 5000) {
    const end = Date.now() + timeout;
    while (!registeredIds.has(id) && Date.now() < end) {
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return registeredIds.has(id);
}

if (params.get("leave") === "1") {
    await tray("new", { id: "leaving" });
    await report({ phase: "made" });
    params.set("leave", "2");
    location.replace(`${location.pathname}?${params}`);
} else if (params.get("leave") === "2") {
    await report({ phase: "after", found: await settled("get_by_id", { id: "leaving" }) });
} else try {
    // 2x1: opaque red, then half-transparent green.
    const icon = await invoke("plugin:image|new", {
        rgba: [255, 0, 0, 255, 0, 255, 0, 128], width: 2, height: 1,
    });
    let rid = 0;
    await bus.listen("shell://tray", async (event) => {
        if (event.payload.kind === "registered") {
            registeredIds.add(event.payload.id);
            return;
        }
        const heard = { event: event.payload };
        if (event.payload.kind === "click") {
            heard.registered = await registered(event.payload.id);
            heard.hidden = await settled("set_visible", { rid, visible: false });
        } else if (event.payload.kind === "middle-click") {
            heard.changed = [
                await settled("set_title", { rid, title: "Renamed" }),
                await settled("set_tooltip", { rid, tooltip: null }),
                await settled("set_icon", { rid, icon: null }),
            ];
        } else if (event.payload.kind === "scroll") {
            heard.removed = await settled("remove_by_id", { id: "main-tray" });
            heard.after = await settled("get_by_id", { id: "main-tray" });
            heard.again = await settled("set_title", { rid, title: "x" });
        }
        await report(heard);
    });
    rid = await tray("new", { id: "main-tray", icon, tooltip: "Hello tray", title: "Assistant" });
    await invoke("plugin:resources|close", { rid: icon }); // the icon keeps its picture
    const unnamed = await tray("new", {});
    const big = await invoke("plugin:image|new", {
        rgba: new Array(513 * 4).fill(0), width: 513, height: 1,
    });
    const errors = {
        duplicate: await settled("new", { id: "main-tray" }),
        emptyId: await settled("new", { id: "" }),
        withMenu: await settled("new", { menu: 1 }),
        unknownRid: await settled("set_title", { rid: 999999, title: "x" }),
        notATray: await settled("set_title", { rid: big, title: "x" }),
        badVisible: await settled("set_visible", { rid, visible: "no" }),
        badIcon: await settled("set_icon", { rid, icon: 999999 }),
        bigIcon: await settled("set_icon", { rid, icon: big }),
        relativeTemp: await settled("set_temp_dir_path", { path: "tmp/icons" }),
        removeMissing: await settled("remove_by_id", { id: "nothing" }),
        badTemplate: await settled("set_icon_as_template", { rid, asTemplate: 1 }),
    };
    await report({
        rid,
        unnamed,
        found: await tray("get_by_id", { id: "main-tray" }),
        unnamedFound: await tray("get_by_id", { id: "tray-1" }),
        missing: await tray("get_by_id", { id: "nothing" }),
        registeredAtFirst: registeredIds.size > 0,
        template: await settled("set_icon_as_template", { rid, asTemplate: true }),
        tempDir: await settled("set_temp_dir_path", { path: "/tmp/icons" }),
        errors,
    });
} catch (error) {
    await report({ crash: String(error) });
}
