// Runs in the shell's private script world of top-level documents only: page scripts and
// frames cannot see the native message handler. Calls reach it from the page's global
// object as DOM events carrying JSON text, and replies go back the same way.
(() => {
    const handler = window.webkit.messageHandlers.__shell_bridge;
    const post = handler.postMessage.bind(handler);
    const parse = JSON.parse;
    // Windows this page opens run on its page scripts and reach this handler too: the token,
    // which only this world can read, tells the native side whose document is calling.
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    const token = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
    Object.defineProperty(globalThis, "__shellBridgeToken", { value: token });
    const send = (type, text) =>
        document.dispatchEvent(new CustomEvent(type, { detail: text }));
    // The native side refuses longer calls unread; refusing them here spares the process a
    // copy of them. Its UTF-8 form is at least as long as the string.
    const largestCall = __LARGEST_CALL__;
    const tooLarge = `command call too large: more than ${largestCall / 1048576} MiB of text`;
    const leadingId = (text) => {
        const found = /^\s*\{\s*"id"\s*:\s*(-?\d{1,20}|"[^"\\]{0,64}")/.exec(text.slice(0, 128));
        return found ? parse(found[1]) : null;
    };

    document.addEventListener("__shell:call", (event) => {
        const text = event.detail;
        if (typeof text !== "string") {
            return;
        }
        if (text.length > largestCall) {
            send("__shell:reply", JSON.stringify({ id: leadingId(text), ok: false, error: tooLarge }));
            return;
        }
        // One string, which the engine copies more cheaply than an object: the token, then the
        // document's own address, so the native side can tell a call of a page that is just
        // being left from one of the page that replaces it, then the call. Neither of the
        // first two can hold a line break.
        // The answer goes back on the call's own event, whose wrappers both worlds have made
        // already, rather than on a new one.
        const answer = (reply) => {
            event.initCustomEvent("__shell:reply", false, false, reply);
            try {
                document.dispatchEvent(event);
            } catch {
                send("__shell:reply", reply); // the page is dispatching it itself
            }
        };
        post(`${token}\n${location.href}\n${text}`).then(answer, (failure) => {
            let id = null;
            try {
                id = parse(text).id;
            } catch {}
            answer(JSON.stringify({ id, ok: false, error: String(failure) }));
        });
    });
    document.addEventListener("__shell:hello", () => send("__shell:ready", ""));
    send("__shell:ready", "");
})();
