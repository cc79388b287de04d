// Runs first in every frame. A frame of another origin than the page it sits in gets a
// refusal for everything that would ask the user: the engine cannot tell the window which
// frame asked, and a question must never carry the page's name for a stranger's wish.
(() => {
    if (window === window.top) {
        return;
    }
    let foreign = true;
    try {
        foreign = window.top.origin !== self.origin;
    } catch {
        // Reading another origin's window throws: that is the answer.
    }
    if (!foreign) {
        return;
    }
    const refusal = () => new DOMException("Refused for a frame of another origin", "NotAllowedError");
    const replace = (owner, name, value) => {
        if (owner && name in owner) {
            Object.defineProperty(owner, name, { value, writable: false, configurable: false });
        }
    };
    const rejecting = async () => { throw refusal(); };

    replace(globalThis.MediaDevices?.prototype, "getUserMedia", rejecting);
    replace(globalThis.MediaDevices?.prototype, "getDisplayMedia", rejecting);
    replace(globalThis.Clipboard?.prototype, "read", rejecting);
    replace(globalThis.Clipboard?.prototype, "readText", rejecting);
    replace(globalThis.Document?.prototype, "requestStorageAccess", rejecting);
    const positionRefused = (success, failure) => {
        if (typeof failure === "function") {
            setTimeout(() => failure({ code: 1, PERMISSION_DENIED: 1, message: refusal().message }));
        }
        return 0;
    };
    replace(globalThis.Geolocation?.prototype, "getCurrentPosition", positionRefused);
    replace(globalThis.Geolocation?.prototype, "watchPosition", positionRefused);
    replace(globalThis.Element?.prototype, "requestPointerLock", function () {
        setTimeout(() => document.dispatchEvent(new Event("pointerlockerror")));
        const refused = Promise.reject(refusal());
        refused.catch(() => {});
        return refused;
    });
    if (globalThis.Notification) {
        replace(Notification, "requestPermission", (callback) => {
            if (typeof callback === "function") {
                setTimeout(() => callback("denied"));
            }
            return Promise.resolve("denied");
        });
    }
})();
