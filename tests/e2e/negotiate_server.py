"""A web server that lets in only Kerberos users (HTTP Negotiate, SPNEGO), on 127.0.0.1 and
the port given (0: any); prints "PORT" once listening, then one JSON line per request: the
path, the scheme of its Authorization and the user it proved to be.

    negotiate_server.py PORT [FRAME_ADDRESS]

Every path needs a ticket; /start, once in, frames FRAME_ADDRESS when given, and a click on it
opens FRAME_ADDRESS's /popup in a new window. A request
without one gets a 401 that offers Negotiate, or, for paths under /basic/, Negotiate and
Basic, with the page "no ticket, no entry". The service key comes from KRB5_KTNAME; with
TLS_CERTIFICATE and TLS_KEY (PEM files) set, it speaks https."""

import base64
import http.server
import json
import os
import ssl
import sys

import gssapi

FRAME = sys.argv[2] if len(sys.argv) > 2 else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        header = self.headers.get("Authorization", "")
        scheme = header.split(" ", 1)[0] or None
        user, token = None, None
        if scheme == "Negotiate":
            try:
                context = gssapi.SecurityContext(usage="accept")
                token = context.step(base64.b64decode(header.split(" ", 1)[1]))
                if context.complete:
                    user = str(context.initiator_name)
            except (gssapi.exceptions.GSSError, ValueError, IndexError):
                pass
        print(json.dumps({"path": self.path, "scheme": scheme, "user": user}), flush=True)
        if user is None:
            offers = ['Negotiate'] + (['Basic realm="Intranet"'] if self.path.startswith("/basic/")
                                      else [])
            self._send(401, [("WWW-Authenticate", offer) for offer in offers],
                       "<p>no ticket, no entry</p>")
            return
        body = f"<p>signed in as {user}</p>"
        if FRAME and self.path.endswith("/start"):
            popup = FRAME.rsplit("/", 1)[0] + "/popup"
            body += (f'<iframe src="{FRAME}"></iframe>'
                     f'<script>onclick = () => open("{popup}")</script>')
        headers = [("WWW-Authenticate", "Negotiate " + base64.b64encode(token).decode())] \
            if token else []
        self._send(200, headers, body)

    def _send(self, status, headers, body):
        body = body.encode()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
server.daemon_threads = True
server.handle_error = lambda *args: None  # clients that went away, refused handshakes
if os.environ.get("TLS_CERTIFICATE"):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.environ["TLS_CERTIFICATE"], os.environ["TLS_KEY"])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
