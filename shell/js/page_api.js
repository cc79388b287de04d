// The page-side global of the shell. Calls go to the bridge as DOM events; the bridge
// lives in a script world of its own, so nothing here can reach the native side directly.
(() => {
    if (window.__SHELL__) {
        return;
    }
    const pending = new Map();
    const queued = [];
    let nextId = 1;
    let ready = false;

    const toBase64 = (bytes) => {
        let binary = "";
        for (let i = 0; i < bytes.length; i += 0x8000) {
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(binary);
    };
    const dispatch = (text) =>
        document.dispatchEvent(new CustomEvent("__shell:call", { detail: text }));

    document.addEventListener("__shell:ready", () => {
        if (ready) {
            return;
        }
        ready = true;
        queued.splice(0).forEach(dispatch);
    });
    document.addEventListener("__shell:reply", (event) => {
        let reply;
        try {
            reply = JSON.parse(event.detail);
        } catch {
            return;
        }
        const call = pending.get(reply.id);
        if (!call) {
            return;
        }
        pending.delete(reply.id);
        if (reply.ok) {
            call.resolve(reply.value);
        } else {
            call.reject(reply.error);
        }
    });

    function invoke(cmd, args = {}, options = {}) {
        return new Promise((resolve, reject) => {
            if (typeof cmd !== "string") {
                reject("the command name must be a string");
                return;
            }
            const id = nextId++;
            const message = { id, cmd, options };
            if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
                const view = args instanceof ArrayBuffer
                    ? new Uint8Array(args)
                    : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
                message.bytes = toBase64(view);
            } else {
                message.args = args;
            }
            let text;
            try {
                text = JSON.stringify(message);
            } catch (error) {
                reject(String(error));
                return;
            }
            pending.set(id, { resolve, reject });
            if (ready) {
                dispatch(text);
            } else {
                queued.push(text);
            }
        });
    }

    const core = Object.freeze({ invoke });
    Object.defineProperty(window, "__SHELL__", {
        value: { core },
        enumerable: false,
        configurable: false,
        writable: false,
    });
    document.dispatchEvent(new CustomEvent("__shell:hello"));
})();
