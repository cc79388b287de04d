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


STRINGS_PAGE = """<!doctype html><title>strings</title><script>
const invoke = window.__SHELL__.core.invoke;
const run = "x".repeat(70000);
const cases = {
    ascii: run,
    utf8: run + "\\u00e9\\ud83d\\ude00\\u2028",
    nul: run + "\\u0000" + run,
    escapes: "\\"\\\\\\n" + run + "\\t",
    lone: run + "\\ud800",
    short: "short",
};
(async () => {
    const got = {};
    for (const [name, text] of Object.entries(cases)) {
        try {
            const back = await invoke("echo", text);
            got[name] = back === text ? "same" : typeof back + " " + String(back).length;
        } catch (error) {
            got[name] = "refused: " + error;
        }
    }
    fetch("/report", { method: "POST", body: JSON.stringify(got) });
})();
</script>"""


def test_string_answers_come_back_as_sent_long_or_short(launch, server):
    # Long string answers go as their own UTF-8 rather than as reply text; what cannot
    # (a NUL) goes as text. A lone surrogate is no JSON the reader takes, and the page hears why.
    launch(args=["pages", server.page("/strings", STRINGS_PAGE)])
    assert server.report(timeout=60) == {
        "ascii": "same", "utf8": "same", "nul": "same", "escapes": "same", "short": "same",
        "lone": "refused: malformed command call: a string holds a lone surrogate, which is "
                "not text",
    }
