// Runs the commands the test hands out one at a time (GET ?next=URL answers the next
// [command, args], or null to stop) and reports each settled answer, with what the page
// itself sees, before it asks for the next.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const next = new URLSearchParams(location.search).get("next");

for (;;) {
    const step = await (await fetch(next)).json();
    if (step === null) {
        break;
    }
    const [command, args] = step;
    const answer = await outcome(invoke("plugin:" + command, args ?? {}));
    await report({ answer, innerWidth: window.innerWidth });
}
