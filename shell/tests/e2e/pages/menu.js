// Builds a menu bar through the menu module, reports the round trips and error texts, then
// reports every "shell://menu" event the window's menu sends. With ?leave=1 it shows a menu
// for every window and loads a new document, which reports whether the bar went with it.
// With ?default=1 it shows the default menu over a text field, and pops up a menu of its own
// once the field's text was selected through it. With ?app=1 (in a program with a second
// window) it shows a menu for every window and reports where both web views then start.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const bus = window.__SHELL__.event;
const params = new URLSearchParams(location.search);
const menu = (command, args) => invoke(`plugin:menu|${command}`, args);
const settled = (command, args) => outcome(menu(command, args));
const position = () => invoke("plugin:webview|webview_position");

// The bar is drawn when the loop is next idle: wait until the web view has moved below it.
async function viewTop(wanted, timeout = 5000) {
    const end = Date.now() + timeout;
    let top = (await position()).y;
    while (!wanted(top) && Date.now() < end) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        top = (await position()).y;
    }
    return top;
}

if (params.get("app") === "1") {
    // Both windows show this page; only main may use the menu module.
    const probe = await outcome(menu("items", { rid: 0 }));
    if (String(probe.error).startsWith("no menu entry")) {
        const bar = await menu("new", {
            kind: "menu",
            items: [{ kind: "submenu", text: "All", items: [{ kind: "item", text: "A" }] }],
        });
        await menu("set_as_app_menu", { rid: bar });
        const main = await viewTop((y) => y > 0);
        const childTop = async () =>
            (await invoke("plugin:webview|webview_position", { label: "child" })).y;
        const end = Date.now() + 5000;
        let child = await childTop();
        while (child === 0 && Date.now() < end) {
            await new Promise((resolve) => setTimeout(resolve, 50));
            child = await childTop();
        }
        await report({ main, child });
    }
} else if (params.get("leave") === "1") {
    const bar = await menu("new", {
        kind: "menu",
        items: [{ kind: "submenu", text: "Only", items: [{ kind: "item", text: "One" }] }],
    });
    await menu("set_as_app_menu", { rid: bar });
    const top = await viewTop((y) => y > 0);
    await report({ phase: "made", top });
    params.set("leave", "2");
    location.replace(`${location.pathname}?${params}`);
} else if (params.get("leave") === "2") {
    await report({ phase: "after", top: await viewTop((y) => y === 0) });
} else if (params.get("default") === "1") {
    const field = document.createElement("input");
    field.value = "hello world";
    document.body.append(field);
    field.focus();
    field.setSelectionRange(0, 0);
    const popup = await menu("new", {
        kind: "submenu", items: [{ kind: "item", id: "popped", text: "Popped" }],
    });
    // First at a place in the page, then once more where the pointer is.
    let popups = 0;
    await bus.listen("shell://menu", async (event) => {
        const selection = [field.selectionStart, field.selectionEnd];
        const again = event.payload.id === "select_all" || (event.payload.id === "popped" && popups < 2);
        const at = popups++ === 0 ? { position: { x: 100, y: 100 } } : {};
        const popped = again ? await settled("popup", { rid: popup, ...at }) : null;
        await report({ event: event.payload.id, selection, popped });
    });
    const bar = await menu("create_default");
    const edit = await menu("get", { rid: bar, id: "edit" });
    const ids = {
        bar: (await menu("items", { rid: bar })).map((item) => item.id),
        edit: (await menu("items", { rid: edit.rid })).map((item) => item.id),
    };
    await menu("set_as_window_menu", { rid: bar });
    await report({ ids, top: await viewTop((y) => y > 0) });
} else {
    let wrap = 0;
    await bus.listen("shell://menu", async (event) => {
        await report({ event: event.payload, wrapChecked: await settled("is_checked", { rid: wrap }) });
    });

    const icon = await invoke("plugin:image|new", { rgba: [255, 0, 0, 255], width: 1, height: 1 });
    const hello = await menu("new", {
        kind: "item", id: "hello", text: "Hello", accelerator: "CmdOrCtrl+Shift+H", icon,
    });
    const file = await menu("new", {
        kind: "submenu", id: "file", text: "File",
        items: [hello, { kind: "check", id: "wrap", text: "Wrap Lines", checked: true,
                         accelerator: "Ctrl+Shift+W" }, { kind: "separator" }],
    });
    const bar = await menu("new", { kind: "menu", items: [file] });
    const listed = await menu("items", { rid: file });
    wrap = listed[1].rid;
    const separator = listed[2].rid;

    const r = { hello, file, bar, listed };
    r.found = await settled("get", { rid: bar, id: "wrap" });
    r.notFound = await settled("get", { rid: bar, id: "nothing" });
    r.text = await settled("text", { rid: hello });
    await menu("set_text", { rid: file, text: "File…" });
    r.renamed = await settled("text", { rid: file });
    r.checked = await settled("is_checked", { rid: wrap });
    await menu("set_checked", { rid: wrap, checked: false });
    r.unchecked = await settled("is_checked", { rid: wrap });
    await menu("set_checked", { rid: wrap, checked: true });

    const spare = await menu("new", { kind: "item", id: "spare", text: "Spare" });
    await menu("append", { rid: file, items: spare });
    await menu("prepend", { rid: file, items: [{ kind: "item", id: "first", text: "First" }] });
    await menu("insert", { rid: file, items: [{ kind: "separator", id: "mid" }], position: 2 });
    r.grown = (await menu("items", { rid: file })).map((item) => item.id);
    await menu("set_enabled", { rid: spare, enabled: false });
    r.spareEnabled = await settled("is_enabled", { rid: spare });
    await menu("remove", { rid: file, item: spare });
    await menu("remove_at", { rid: file, position: 0 });
    await menu("remove_at", { rid: file, position: 1 });
    r.shrunk = (await menu("items", { rid: file })).map((item) => item.id);
    r.noIcon = await settled("set_icon", { rid: hello, icon: null });
    await menu("set_icon", { rid: hello, icon });

    r.errors = {
        checkedOfItem: await settled("is_checked", { rid: hello }),
        setCheckedOfItem: await settled("set_checked", { rid: hello, checked: true }),
        badAccelerator: await settled("set_accelerator", { rid: hello, accelerator: "Ctrl+Banana" }),
        noKey: await settled("set_accelerator", { rid: hello, accelerator: "Ctrl+Shift" }),
        badKind: await settled("new", { kind: "button" }),
        badNested: await settled("new", { kind: "menu", items: [{ kind: "item", text: 5 }] }),
        menuInMenu: await settled("append", { rid: file, items: [bar] }),
        selfInside: await settled("append", { rid: file, items: [file] }),
        pastEnd: await settled("insert", { rid: file, items: [spare], position: 9 }),
        unknownRid: await settled("text", { rid: 999999 }),
        itemsOfItem: await settled("items", { rid: hello }),
        separatorText: await settled("text", { rid: separator }),
        missingIcon: await settled("set_icon", { rid: hello, icon: 999999 }),
        noWindow: await settled("set_as_window_menu", { rid: bar, window: "nowhere" }),
    };
    r.elsewhere = await settled("set_as_help_menu_for_nsapp", { rid: file });
    r.before = await position();
    r.shown = await settled("set_as_window_menu", { rid: bar });
    r.top = await viewTop((y) => y > 0);
    r.size = await invoke("plugin:webview|webview_size");
    await report(r);
}
