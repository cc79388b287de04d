// Records the shell's drag events and reports them once a drag has ended, a moment later, so
// that a page the engine would load in this one's place cannot report.
import { report } from "./main.js";

const bus = window.__SHELL__.event;
const server = new URL(new URLSearchParams(location.search).get("report"));
const seen = [];

for (const name of ["enter", "over", "drop", "leave"]) {
    await bus.listen(`shell://drag-${name}`, (event) => {
        seen.push([event.event, event.payload]);
        if (name === "drop" || name === "leave") {
            setTimeout(() => report({ seen, href: location.href }), 300);
        }
    });
}
fetch(`${server.origin}/ready`, { method: "POST" });
