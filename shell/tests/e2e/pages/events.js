// Listens and sends through the event bus, then reports what each listener heard, in order.
import { outcome, report } from "./main.js";

const bus = window.__SHELL__.event;
const heard = [];
const hear = (who) => (event) => heard.push([who, event.event, event.payload]);

const stopAny = await bus.listen("greeting", hear("any"));
await bus.once("greeting", hear("once"));
await bus.listen("greeting", hear("elsewhere"), { target: "elsewhere" });
await bus.listen("other", hear("other"));

await bus.emit("greeting", { n: 1 });
await bus.emitTo("main", "greeting", 2);
await bus.emitTo("elsewhere", "greeting", 3);
await bus.emitTo("nowhere", "greeting", 4);
await stopAny();
await bus.emit("greeting");
await bus.emit("other", "x");

// Deliveries to one page keep their order, so once "done" arrives everything before it has.
await new Promise((resolve) => {
    bus.listen("done", resolve);
    bus.emit("done");
});

const errors = {
    emptyName: await outcome(bus.emit("")),
    badName: await outcome(bus.emit("hello world")),
    shellName: await outcome(bus.emit("shell://drag-drop", { paths: ["/etc/passwd"] })),
    nativeBadName: await outcome(
        window.__SHELL__.core.invoke("plugin:event|emit", { event: "a.b" })),
    emptyTarget: await outcome(bus.emitTo("", "greeting", 1)),
    notAFunction: await outcome(bus.listen("greeting", 5)),
    badHandlerId: await outcome(window.__SHELL__.core.invoke(
        "plugin:event|listen", { event: "greeting", handler: -1 })),
};

await report({ heard, errors });
