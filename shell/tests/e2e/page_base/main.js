// Shared by the built-in test pages: they learn the test server from their query string
// (?report=http://127.0.0.1:PORT/report) and send what they observe there as JSON.
export function report(value) {
    const target = new URLSearchParams(location.search).get("report");
    return fetch(target, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(value),
    });
}

// Settles a call into a plain record, so a report can show both outcomes.
export async function outcome(promise) {
    try {
        return { ok: true, value: await promise };
    } catch (error) {
        return { ok: false, error, type: typeof error };
    }
}
