// Records the shell's drag events and reports them once a drag has ended, a moment later, so
// that a page the engine would load in this one's place cannot report.
import { report } from "./main.js";

const bus = window.__SHELL__.event;
const server = new URL(new URLSearchParams(location.search).get("report"));
const seen = [];

// With ?stop=enter the page stops listening for drops as a drag comes in, as a page that
// moves on would.
const stopOnEnter = new URLSearchParams(location.search).get("stop") === "enter";
const stops = {};
for (const name of ["enter", "over", "drop", "leave"]) {
    stops[name] = await bus.listen(`shell://drag-${name}`, async (event) => {
        seen.push([event.event, event.payload]);
        if (name === "enter" && stopOnEnter) {
            await stops.drop();
            report({ stopped: true });
        }
        if (name === "drop" || name === "leave") {
            setTimeout(() => report({ seen, href: location.href }), 300);
        }
    });
}
fetch(`${server.origin}/ready`, { method: "POST" });
