"""A site that asks for a client certificate, and the user's smart card to answer it with: a
test authority, an HTTPS server on 127.0.0.1 that requires a certificate it signed, and a
soft token (SoftHSM) holding the user's key and certificate, registered for the program
through a p11-kit module file of the test's own home. Only the program, started in a mount
namespace of its own, trusts the test authority: there the system's trust file is the real
one with the authority added."""

import http.server
import os
import pathlib
import ssl
import subprocess
import threading
import urllib.parse

SYSTEM_TRUST = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")
SOFTHSM_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
TOKEN = "Ada's card"
PIN = "4711"


def run(*argv, env=None):
    subprocess.run(list(argv), check=True, capture_output=True, env=env, timeout=30)


def make_authority(folder):
    """A test authority, the server's certificate for 127.0.0.1 and the user's, all signed
    by it. Answers the paths of (authority, server certificate, server key, user certificate,
    user key in PKCS #8)."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    authority, authority_key = folder / "authority.pem", folder / "authority.key"
    run("openssl", "req", "-x509", *ec, "-keyout", authority_key, "-out", authority, "-days",
        "2", "-subj", "/O=Zelnor Test/CN=Zelnor Test Authority")

    def issue(name, subject, extensions):
        key, request, cert = (folder / f"{name}.{ext}" for ext in ("key", "csr", "pem"))
        (folder / f"{name}.ext").write_text(extensions)
        run("openssl", "req", *ec, "-keyout", key, "-out", request, "-subj", subject)
        run("openssl", "x509", "-req", "-in", request, "-CA", authority, "-CAkey", authority_key,
            "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", folder / f"{name}.ext")
        return cert, key

    server_cert, server_key = issue("server", "/CN=127.0.0.1",
                                    "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    user_cert, user_key = issue("user", "/O=Zelnor/CN=Ada Lovelace",
                                "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n")
    user_p8 = folder / "user.p8"
    run("openssl", "pkcs8", "-topk8", "-nocrypt", "-in", user_key, "-out", user_p8)
    return authority, server_cert, server_key, user_cert, user_p8


def make_token(folder, config_home, authority, user_cert, user_p8):
    """A soft token with the user's key and certificate, registered in the user's p11-kit
    configuration. Answers the environment the program needs to find the token's store."""
    (folder / "tokens").mkdir()
    conf = folder / "softhsm2.conf"
    conf.write_text(f"directories.tokendir = {folder / 'tokens'}\nobjectstore.backend = file\n"
                    "log.level = ERROR\n")
    env = {**os.environ, "SOFTHSM2_CONF": str(conf)}
    run("softhsm2-util", "--init-token", "--free", "--label", TOKEN, "--pin", PIN, "--so-pin",
        "99999999", env=env)
    run("softhsm2-util", "--import", user_p8, "--token", TOKEN, "--label", "ada", "--id", "01",
        "--pin", PIN, env=env)
    token_uri = "pkcs11:token=" + urllib.parse.quote(TOKEN)
    run("p11tool", "--provider", SOFTHSM_MODULE, "--login", "--set-pin", PIN, "--write",
        "--load-certificate", user_cert, "--label", "ada", "--id", "01", token_uri, env=env)
    # As cards often do, it carries its authority's certificate too, which proves nobody.
    run("p11tool", "--provider", SOFTHSM_MODULE, "--login", "--set-pin", PIN, "--write",
        "--load-certificate", authority, "--label", "authority", "--id", "02", token_uri,
        env=env)
    modules = config_home / "pkcs11" / "modules"
    modules.mkdir(parents=True, exist_ok=True)
    (modules / "test-token.module").write_text(f"module: {SOFTHSM_MODULE}\n")
    return {"SOFTHSM2_CONF": str(conf)}


class CertificateSite:
    """An HTTPS server on 127.0.0.1 that requires a certificate of the test authority; records
    for each request the path and the subject of the certificate the client showed, and
    counts the handshakes that failed."""

    def __init__(self, authority, cert, key):
        self.requests = []  # (path, subject's common name)
        self.refused_handshakes = 0
        self.held = threading.Event()  # answers wait until it is set
        self.held.set()
        outer = self

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        context.load_verify_locations(authority)
        context.verify_mode = ssl.CERT_REQUIRED
        context.num_tickets = 0  # nor resumed, which would skip the question

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def finish_request(self, request, client_address):
                # The handshake waits on the user's answer: it is made in the connection's
                # own thread, so that others are served meanwhile.
                request.settimeout(60)
                try:
                    request = context.wrap_socket(request, server_side=True)
                except (ssl.SSLError, OSError):
                    outer.refused_handshakes += 1
                    return
                super().finish_request(request, client_address)

            def handle_error(self, request, client_address):
                pass

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                subject = dict(pair[0] for pair in self.connection.getpeercert()["subject"])
                outer.requests.append((self.path, subject.get("commonName")))
                outer.held.wait(30)
                body = (f"<!doctype html><title>intranet</title>"
                        f"<p>Welcome, {subject.get('commonName')}</p>").encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                # Every load is a handshake of its own, asked for a certificate anew.
                self.send_header("Connection", "close")
                self.close_connection = True
                self.end_headers()
                self.wfile.write(body)

        self._httpd = Server(("127.0.0.1", 0), Handler)
        self.origin = f"https://127.0.0.1:{self._httpd.server_address[1]}"
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def trusting(authority, folder, program, *args):
    """The command that starts `program` where the system's trust file also trusts
    `authority`: a mount namespace of its own, so nothing else on the machine does."""
    bundle = folder / "trusted.crt"
    bundle.write_text(SYSTEM_TRUST.read_text() + pathlib.Path(authority).read_text())
    # unshare and sh exec in turn, so the program keeps the process id the harness started.
    # Without root, a user namespace of its own lets it mount there.
    as_root = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    return ["/usr/bin/unshare", *as_root, "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
            'mount --bind "$0" "$1" && shift && exec "$@"', str(bundle), str(SYSTEM_TRUST),
            str(program), *args]
