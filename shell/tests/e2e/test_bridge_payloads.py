"""Large payloads through the bridge: raw bytes go and come back as bytes, up to the limit."""

import hashlib

MIB = 1024 * 1024

PAGE = """<!doctype html><title>payloads</title><script>
async function outcome(promise) {
    try { return { ok: true, value: await promise }; }
    catch (error) { return { ok: false, error, type: typeof error }; }
}
// The same bytes the test makes: (i ^ (i >> 8)) & 255.
function pattern(size) {
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i++) bytes[i] = (i ^ (i >> 8)) & 255;
    return bytes;
}
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
const invoke = window.__SHELL__.core.invoke;
(async () => {
    const limit = pattern(16 * 1048576);
    const echoed = await invoke("echo", limit.subarray(0, 1048576));
    const text = "x".repeat(15 * 1048576 - 8) + "\\u00e9\\ud83d\\ude00\\u2028\\"\\\\\\n";
    const back = await outcome(invoke("echo", { text }));
    fetch("/report", { method: "POST", body: JSON.stringify({
        limit: await outcome(invoke("sha256", limit)),
        buffer: await outcome(invoke("sha256", limit.buffer)),
        view: await outcome(invoke("sha256", limit.subarray(256, 259))),
        empty: await outcome(invoke("sha256", new Uint8Array(0))),
        one: await outcome(invoke("sha256", new Uint8Array([7]))),
        over: await outcome(invoke("sha256", pattern(16 * 1048576 + 1))),
        after: await outcome(invoke("sha256", new Uint8Array([7]))),
        echoed: { type: echoed.constructor.name, same: hex(echoed) === hex(limit.subarray(0, 1048576)) },
        emptyEcho: await invoke("echo", new Uint8Array(0)).then((b) => [b.constructor.name, b.length]),
        text: { ok: back.ok, whole: back.ok && back.value.text === text },
    }) });
})();
</script>"""


def pattern(size):
    block = bytes((i ^ (i >> 8)) & 255 for i in range(65536))
    return (block * (size // 65536 + 1))[:size]


def digest(data):
    return {"ok": True, "value": hashlib.sha256(data).hexdigest()}


def test_raw_bytes_go_and_come_back_as_bytes_up_to_the_limit(launch, server):
    launch(args=["pages", server.page("/payloads", PAGE)])
    got = server.report(timeout=120)
    limit = pattern(16 * MIB)
    assert got == {
        "limit": digest(limit),
        "buffer": digest(limit),
        "view": digest(limit[256:259]),
        "empty": digest(b""),
        "one": digest(b"\x07"),
        "over": {"ok": False, "type": "string",
                 "error": "command call too large: more than 16 MiB of bytes"},
        "after": digest(b"\x07"),
        "echoed": {"type": "Uint8Array", "same": True},
        "emptyEcho": ["Uint8Array", 0],
        "text": {"ok": True, "whole": True},
    }
