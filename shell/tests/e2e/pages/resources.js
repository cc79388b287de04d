// Makes a picture, then loads a new document that asks for it: the picture belonged to the
// first document and must be gone.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const params = new URLSearchParams(location.search);
const previous = params.get("rid");

if (previous === null) {
    const rid = await invoke("plugin:image|new", { rgba: [1, 2, 3, 4], width: 1, height: 1 });
    const size = await outcome(invoke("plugin:image|size", { rid }));
    await report({ phase: "made", rid, size });
    params.set("rid", String(rid));
    location.replace(`${location.pathname}?${params}`);
} else {
    const rid = Number(previous);
    await report({ phase: "after", size: await outcome(invoke("plugin:image|size", { rid })) });
}
