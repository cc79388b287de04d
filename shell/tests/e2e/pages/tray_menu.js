// Gives a tray icon a menu that is also the window's bar, reports the round trips and error
// texts, then answers each entry the desktop's menu client chooses: "open" renames and
// disables itself, "wrap" adds an entry, "copy" moves the focus to the empty field that
// "paste" then fills (both predefined), which also stops the menu opening on a left click,
// and "added" closes the menu's resource, which takes it off the window and the icons. With
// ?host=1 it only makes one icon with a menu and reports the entries chosen in it.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const bus = window.__SHELL__.event;
const menu = (command, args) => invoke(`plugin:menu|${command}`, args);
const tray = (command, args) => invoke(`plugin:tray|${command}`, args);
const settled = (promise) => outcome(promise);
const source = document.getElementById("source");
const target = document.getElementById("target");

async function viewTop(wanted, timeout = 5000) {
    const end = Date.now() + timeout;
    let top = (await invoke("plugin:webview|webview_position")).y;
    while (!wanted(top) && Date.now() < end) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        top = (await invoke("plugin:webview|webview_position")).y;
    }
    return top;
}

if (new URLSearchParams(location.search).get("host") === "1") {
    // One icon, a red square, whose menu a real status icon host shows.
    const icon = await invoke("plugin:image|new", {
        rgba: new Array(24 * 24).fill([220, 0, 0, 255]).flat(), width: 24, height: 24,
    });
    const bar = await menu("new", {
        kind: "menu",
        items: [{ kind: "item", id: "first", text: "&First" },
                { kind: "item", id: "second", text: "Second" }],
    });
    await bus.listen("shell://menu", (event) => report({ event: event.payload }));
    await tray("new", { id: "hosted", icon, menu: bar, title: "Hosted" });
    await report({ first: (await menu("get", { rid: bar, id: "first" })).rid });
} else try {
    source.focus();
    source.select();
    const icon = await invoke("plugin:image|new", { rgba: [255, 0, 0, 255], width: 1, height: 1 });
    const bar = await menu("new", {
        kind: "menu",
        items: [
            { kind: "item", id: "open", text: "&Open", accelerator: "Ctrl+O", icon },
            { kind: "check", id: "wrap", text: "Wrap", checked: true },
            { kind: "separator" },
            { kind: "submenu", id: "edit", text: "Edit", items: [
                { kind: "item", predefined: "copy" }, { kind: "item", predefined: "paste" }] },
            { kind: "item", id: "off", text: "Off", enabled: false },
        ],
    });
    const open = (await menu("get", { rid: bar, id: "open" })).rid;
    const wrap = (await menu("get", { rid: bar, id: "wrap" })).rid;
    let rid = 0;
    await bus.listen("shell://menu", async (event) => {
        const heard = { event: event.payload };
        const id = event.payload.id;
        if (id === "open") {
            await menu("set_text", { rid: open, text: "Opened" });
            await menu("set_enabled", { rid: open, enabled: false });
        } else if (id === "wrap") {
            await menu("append", { rid: bar, items: { kind: "item", id: "added", text: "Added" } });
        } else if (id === "copy") {
            target.focus();
        } else if (id === "paste") {
            heard.pasted = target.value;
            heard.leftClick = await settled(tray("set_show_menu_on_left_click",
                                                 { rid, onLeft: false }));
        } else if (id === "added") {
            heard.closed = await settled(invoke("plugin:resources|close", { rid: bar }));
            heard.top = await viewTop((y) => y === 0);
        }
        await report(heard);
    });
    await menu("set_as_window_menu", { rid: bar });
    rid = await tray("new", { id: "menu-tray", menu: bar, title: "With menu" });
    const quiet = await tray("new", { id: "quiet", menu: bar, showMenuOnLeftClick: false });
    const spare = await tray("new", { id: "spare" });
    const errors = {
        unknownMenu: await settled(tray("set_menu", { rid: spare, menu: 999999 })),
        notAMenu: await settled(tray("set_menu", { rid: spare, menu: open })),
        badLeftClick: await settled(tray("set_show_menu_on_left_click", { rid, onLeft: "yes" })),
    };
    await report({
        rid, quiet, open, wrap, errors,
        given: await settled(tray("set_menu", { rid: spare, menu: bar })),
        taken: await settled(tray("set_menu", { rid: spare, menu: null })),
        top: await viewTop((y) => y > 0),
    });
} catch (error) {
    await report({ crash: String(error) });
}
