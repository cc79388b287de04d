// The page-side global of the shell. Calls go to the native side through the functions the
// shell's part in the web process gives each top-level document (one for calls with raw
// bytes), which this takes and removes before any script of the page can see them.
(() => {
    // The texts in capitals are the native side's own, put in when the shell builds this.
    const connectName = __CONNECT_FUNCTION__;
    const connectBytesName = __CONNECT_BYTES_FUNCTION__;
    const post = globalThis[connectName];
    const postBytes = globalThis[connectBytesName];
    delete globalThis[connectName];
    delete globalThis[connectBytesName];
    if (window.__SHELL__ || typeof post !== "function" || typeof postBytes !== "function") {
        return;
    }
    const parse = JSON.parse;
    // The native side refuses larger calls unread; refusing them here spares the process a
    // copy of them. A string's UTF-8 form is at least as long as the string.
    const largestCall = __LARGEST_CALL__;
    const tooLargeText = __TOO_LARGE_TEXT__;
    const tooLargeBytes = __TOO_LARGE_BYTES__;
    const commandNameRefusal = __COMMAND_NAME_REFUSAL__;
    const deliveryEvent = __EVENT_DELIVERY__;

    // A raw-bytes answer comes as `value`, a Uint8Array of its own, and a long string answer
    // as the string itself, beside empty texts.
    const settle = (resolve, reject) => (text, failure, value) => {
        if (failure) {
            reject(failure);
            return;
        }
        if (value instanceof Uint8Array || typeof value === "string") {
            resolve(value);
            return;
        }
        let reply;
        try {
            reply = parse(text);
        } catch {}
        if (reply === null || typeof reply !== "object") {
            reject("malformed reply from the shell");
            return;
        }
        if (reply.ok) {
            resolve(reply.value);
        } else {
            reject(reply.error);
        }
    };

    // Resolves with the command's value (raw bytes as a Uint8Array), or rejects with the error
    // text. A byte array as `args` is sent as raw bytes, beside the call's text, not in it.
    // Each call has a reply message of its own: the call text names no call.
    function invoke(cmd, args = {}) {
        return new Promise((resolve, reject) => {
            if (typeof cmd !== "string") {
                reject(commandNameRefusal);
                return;
            }
            const message = { cmd };
            let bytes;
            if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
                bytes = args instanceof ArrayBuffer
                    ? new Uint8Array(args)
                    : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
                if (bytes.byteLength > largestCall) {
                    reject(tooLargeBytes);
                    return;
                }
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
            if (text.length > largestCall) {
                reject(tooLargeText);
                return;
            }
            if (bytes) {
                postBytes(text, settle(resolve, reject), bytes);
            } else {
                post(text, settle(resolve, reject));
            }
        });
    }

    // Events: the native side keeps (event, target, listener id) per document and delivers
    // through the shell's script world as DOM events (deliveryEvent) naming the listeners
    // they reach.
    // Ids start at a random point so that a late registration of the document just left can
    // never be mistaken for one of this document's listeners.
    const listeners = new Map();
    let nextListener = Math.floor(Math.random() * 0x100000000) * 0x1000 + 1;
    const register = (id, entry) =>
        invoke("plugin:event|listen", { event: entry.event, target: entry.target, handler: id });
    const unlisten = (event, id) => {
        listeners.delete(id);
        return invoke("plugin:event|unlisten", { event, handler: id });
    };

    document.addEventListener(deliveryEvent, (delivered) => {
        let message;
        try {
            message = JSON.parse(delivered.detail);
        } catch {
            return;
        }
        if (!message || !Array.isArray(message.listeners)) {
            return;
        }
        for (const id of message.listeners) {
            const entry = listeners.get(id);
            if (!entry || entry.event !== message.event) {
                continue;
            }
            if (entry.once) {
                unlisten(entry.event, id).catch(() => {});
            }
            try {
                entry.handler({ event: message.event, id, payload: message.payload });
            } catch (error) {
                // One failing handler must not keep the others from their event.
                setTimeout(() => {
                    throw error;
                });
            }
        }
    });
    // A document restored from the back-forward cache lost its native registrations when it
    // was left; give them back.
    window.addEventListener("pageshow", (shown) => {
        if (shown.persisted) {
            listeners.forEach((entry, id) => register(id, entry).catch(() => {}));
        }
    });

    // Resolves with a function that stops listening. options.target: only events sent to
    // everyone or to that window or web view label; by default, those sent to everyone or
    // to this page's own window.
    function listen(event, handler, options = {}) {
        if (typeof handler !== "function") {
            return Promise.reject("the event handler must be a function");
        }
        const target = options && options.target != null ? String(options.target) : null;
        const id = nextListener++;
        const entry = { event, handler, target, once: Boolean(options && options.once) };
        listeners.set(id, entry);
        return register(id, entry).then(
            () => () => (listeners.has(id) ? unlisten(event, id) : Promise.resolve(null)),
            (error) => {
                listeners.delete(id);
                throw error;
            });
    }

    const event = Object.freeze({
        listen,
        once: (event, handler, options = {}) => listen(event, handler, { ...options, once: true }),
        emit: (event, payload) => invoke("plugin:event|emit", { event, payload }),
        emitTo: (target, event, payload) =>
            invoke("plugin:event|emit_to", { target, event, payload }),
    });

    const core = Object.freeze({ invoke });
    Object.defineProperty(window, "__SHELL__", {
        value: { core, event },
        enumerable: false,
        configurable: false,
        writable: false,
    });
})();
