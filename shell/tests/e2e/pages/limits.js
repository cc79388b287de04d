// Opens pictures and listeners up to the bound of one document and one past it, then makes
// room and tries again.
import { outcome, report } from "./main.js";

const invoke = window.__SHELL__.core.invoke;
const bound = 10000;

async function fill(make) {
    const made = [];
    for (let begun = 0; begun < bound; begun += 1000) {
        made.push(...await Promise.all(Array.from({ length: 1000 }, (_, i) => make(begun + i))));
    }
    return made;
}

const picture = () => invoke("plugin:image|new", { rgba: [1, 2, 3, 4], width: 1, height: 1 });
const pictures = await fill(picture);
const pictureRefused = await outcome(picture());
await invoke("plugin:resources|close", { rid: pictures[0] });
const pictureAfterClose = await outcome(picture());

const listen = (handler) => invoke("plugin:event|listen", { event: "flood", handler });
await fill((i) => listen(i + 1));
const listenerRefused = await outcome(listen(bound + 1));
const sameAgain = await outcome(listen(5));

await report({ made: pictures.length, pictureRefused, pictureAfterClose: pictureAfterClose.ok,
               listenerRefused, sameAgain });
