"""What makes the bench's server look like a company server far away: a TCP relay that delays
every exchange, a TLS front with a test authority of the bench's own, and an intranet page of a
few scripts and styles served with ordinary cache headers."""

import asyncio
import base64
import hashlib
import http.server
import pathlib
import ssl
import subprocess
import threading
import time

# One round trip of a connection over a VPN to a company server.
ROUND_TRIP_SECONDS = 0.040


class DelayRelay:
    """Listens on 127.0.0.1 and forwards each connection to `upstream_port`, delivering every
    chunk half a round trip late in either direction, in order. A new connection's first bytes
    wait one round trip more, as a client's do behind the TCP handshake. Runs on a thread of its
    own; bounded by the bench's own connections and ends with `close()`."""

    def __init__(self, upstream_port, round_trip=ROUND_TRIP_SECONDS):
        self.upstream_port, self.one_way = upstream_port, round_trip / 2
        self.handshake = round_trip
        self._loop = asyncio.new_event_loop()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        self._ready.wait()

    def _run(self):
        asyncio.set_event_loop(self._loop)
        self._server = self._loop.run_until_complete(
            asyncio.start_server(self._relay, "127.0.0.1", 0))
        self.port = self._server.sockets[0].getsockname()[1]
        self._ready.set()
        self._loop.run_forever()

    async def _relay(self, client_reader, client_writer):
        opened = time.monotonic()
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1",
                                                                         self.upstream_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(
            self._pump(client_reader, server_writer, opened + self.handshake),
            self._pump(server_reader, client_writer, 0.0),
            return_exceptions=True)

    async def _pump(self, reader, writer, not_before):
        chunks = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await chunks.get()
                delay = due - time.monotonic()
                if delay > 0:
                    await asyncio.sleep(delay)
                if data is None:
                    break
                writer.write(data)
                await writer.drain()
            writer.close()

        delivery = asyncio.ensure_future(deliver())
        try:
            while True:
                data = await reader.read(65536)
                due = max(time.monotonic(), not_before) + self.one_way
                await chunks.put((due, data or None))
                if not data:
                    break
        except (ConnectionError, OSError):
            await chunks.put((time.monotonic(), None))
        await delivery

    def close(self):
        async def end():
            self._server.close()
            others = [t for t in asyncio.all_tasks() if t is not asyncio.current_task()]
            for task in others:
                task.cancel()
            await asyncio.gather(*others, return_exceptions=True)
            self._loop.stop()

        asyncio.run_coroutine_threadsafe(end(), self._loop)
        self._thread.join(timeout=5)


class TestAuthority:
    """A certificate authority made for one bench run, and a certificate for 127.0.0.1 it signs."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.ca, self.ca_key = self.folder / "ca.pem", self.folder / "ca.key"
        self.cert, self.key = self.folder / "server.pem", self.folder / "server.key"
        run = lambda *argv: subprocess.run(argv, check=True, capture_output=True)
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=Bench test authority", "-keyout", self.ca_key, "-out", self.ca,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        request = self.folder / "server.csr"
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", self.key, "-out", request)
        extensions = self.folder / "server.ext"
        extensions.write_text("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                              "basicConstraints=CA:FALSE\n")
        run("openssl", "x509", "-req", "-in", request, "-CA", self.ca, "-CAkey", self.ca_key,
            "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", self.cert)

    def server_spki_hash(self):
        """The base64 SHA-256 of the server key's SubjectPublicKeyInfo, as browsers pin keys."""
        der = subprocess.run(["openssl", "pkey", "-in", self.key, "-pubout", "-outform", "DER"],
                             check=True, capture_output=True).stdout
        return base64.b64encode(hashlib.sha256(der).digest()).decode()

    def server_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        return context


def serve_tls(server, context):
    """Makes an HttpServer of the harness answer TLS: each connection's handshake is made on its
    own handler thread, so one slow handshake holds up no other connection."""
    inner = server._server
    plain_finish = http.server.ThreadingHTTPServer.finish_request

    def finish_request(request, client_address):
        try:
            request = context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        plain_finish(inner, request, client_address)

    inner.finish_request = finish_request
    server.origin = server.origin.replace("http://", "https://")


# An intranet application's first page: a few scripts and style sheets of ordinary size, the
# page revalidated on every start, its assets kept for a year.
ASSET_NAMES = ("app.css", "theme.css", "vendor.js", "app.js", "locale.js")
ASSET_BYTES = 48 * 1024


def asset_body(name):
    filler = f"/* {name}: {'x' * 70} */\n"
    body = filler * (ASSET_BYTES // len(filler))
    if name.endswith(".js"):
        body += f"window.loadedParts = (window.loadedParts || 0) + 1;\n"
    else:
        body += "body { font-family: sans-serif; }\n"
    return body.encode()


def intranet_page():
    links = "".join(f'<link rel="stylesheet" href="/app/{n}">' for n in ASSET_NAMES
                    if n.endswith(".css"))
    scripts = "".join(f'<script src="/app/{n}"></script>' for n in ASSET_NAMES
                      if n.endswith(".js"))
    return (f"<!doctype html><html><head><title>bench</title>{links}{scripts}"
            "<style>html,body{margin:0;height:100%;background:#3366cc}</style></head>"
            "<body><p>intranet application</p><script>addEventListener(\"load\", () => "
            "fetch(\"/loaded\", { method: \"POST\", body: \"x\" }));</script></body></html>")


def add_intranet_routes(server):
    """The intranet page at /app on `server` (a bench TimedServer), with ETag revalidation."""
    page = intranet_page().encode()

    def cached(path, body, content_type, cache_control):
        tag = '"' + hashlib.sha256(body).hexdigest()[:16] + '"'

        def answer(handler):
            server.arrivals.setdefault(path, time.monotonic())
            if handler.headers.get("If-None-Match") == tag:
                handler._send(304, {"ETag": tag, "Cache-Control": cache_control}, b"")
            else:
                handler._send(200, {"Content-Type": content_type, "ETag": tag,
                                    "Cache-Control": cache_control}, body)

        server.routes[path] = answer

    cached("/app", page, "text/html; charset=utf-8", "max-age=0, must-revalidate")
    for name in ASSET_NAMES:
        kind = "text/css" if name.endswith(".css") else "text/javascript"
        cached(f"/app/{name}", asset_body(name), kind, "public, max-age=31536000, immutable")
