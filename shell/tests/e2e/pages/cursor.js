// On the first click, asks where the pointer is and reports it with the click's own place.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const server = new URL(new URLSearchParams(location.search).get("report"));

document.addEventListener("mousedown", async (click) => {
    await report({
        cursor: await outcome(invoke("plugin:window|cursor_position")),
        inner: await outcome(invoke("plugin:window|inner_position")),
        screenX: click.screenX,
        screenY: click.screenY,
    });
}, { once: true });
fetch(`${server.origin}/ready`, { method: "POST" });
