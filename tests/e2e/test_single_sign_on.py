"""Kerberos single sign-on (HTTP Negotiate) against a real KDC of the test's own and a web
server that lets in only users with a ticket: the start-up page's origin gets the ticket,
other origins do not, and ASSISTANT_NEGOTIATE_ORIGINS names more or none."""

import json
import subprocess
import threading
import time

import pytest

from conftest import PROGRAM_TEST_APP
from harness import wait_until
from kerberos_realm import Realm
from sign_in_dialog import sign_in_dialog, words

SERVER = __import__("pathlib").Path(__file__).with_name("negotiate_server.py")


@pytest.fixture(scope="module")
def realm(tmp_path_factory):
    kdc = Realm(tmp_path_factory.mktemp("realm")).start()
    yield kdc
    kdc.stop()


class NegotiateServer:
    """negotiate_server.py on localhost, whose requests are read as they come."""

    def __init__(self, realm, frame=None, tls=None):
        argv = ["/usr/bin/python3", str(SERVER), "0"] + ([frame] if frame else [])
        env = {**realm.env, "KRB5_KTNAME": str(realm.keytab)}
        if tls:
            env.update(TLS_CERTIFICATE=str(tls.certificate), TLS_KEY=str(tls.key))
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())
        self.origin = f"{'https' if tls else 'http'}://localhost:{self.port}"
        self.requests = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.requests.append(json.loads(line))

    def users(self, path):
        return [r["user"] for r in self.requests if r["path"] == path]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


@pytest.fixture
def sites(realm):
    """The company's application on one port, framing a page of another origin (another
    port of the same host, so that only the port tells them apart), both behind Kerberos."""
    other = NegotiateServer(realm)
    application = NegotiateServer(realm, frame=other.origin + "/frame")
    yield application, other
    application.stop()
    other.stop()


def signed_in_env(realm, tmp_path, cache="cache", **more):
    return {**realm.env, "KRB5CCNAME": f"FILE:{tmp_path / cache}", **more}


def shows(app, window, text):
    return wait_until(lambda: (lambda t: t if text in t else None)(app.page_text(window)),
                      interval=0.3, what=repr(text))


def test_a_signed_in_desktop_opens_the_application_without_a_prompt(launch, realm, sites,
                                                                     tmp_path):
    application, other = sites
    realm.ticket(tmp_path / "cache")
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=application.origin + "/start"))
    window = app.window()
    shows(app, window, f"signed in as {realm.principal}")
    assert application.users("/start")[-1] == realm.principal
    # The frame of the other origin asked too, and got no ticket: only its refusal.
    wait_until(lambda: other.requests, what="the frame's request")
    time.sleep(0.5)
    assert other.requests and all(r["scheme"] is None for r in other.requests)
    assert app.visible_windows() == [window]  # no prompt anywhere
    # Nor does a pop-up the page opens there.
    app.click(window, 300, 400)
    wait_until(lambda: other.users("/popup"), what="the pop-up's request")
    assert all(r["scheme"] is None for r in other.requests)


@pytest.mark.parametrize("ticket", ["none", "expired"])
def test_without_a_valid_ticket_the_sites_refusal_shows(launch, realm, sites, tmp_path, ticket):
    application, _ = sites
    if ticket == "expired":
        realm.ticket(tmp_path / "cache", lifetime="1s")
        # Ticket times are whole seconds, and what counts as past its end rounds: 1.5 s on,
        # a ticket of 1 s still signed in now and then.
        time.sleep(3)
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=application.origin + "/start"))
    window = app.window()
    shows(app, window, "no ticket, no entry")
    assert set(application.users("/start")) == {None}


def test_without_a_ticket_a_password_is_asked_where_the_site_takes_one(launch, realm, sites,
                                                                     tmp_path):
    application, _ = sites
    app = launch(env=signed_in_env(realm, tmp_path,
                                   STARTUP_URL=application.origin + "/basic/start"))
    main = app.window()
    dialog, title = sign_in_dialog(app, main)
    assert title == "Sign in"
    assert words(app, dialog)[0] == f"localhost:{application.port} asks you to sign in"


def test_none_turns_single_sign_on_off(launch, realm, sites, tmp_path):
    application, _ = sites
    realm.ticket(tmp_path / "cache")
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=application.origin + "/start",
                                   ASSISTANT_NEGOTIATE_ORIGINS="none"))
    shows(app, app.window(), "no ticket, no entry")
    assert all(r["scheme"] is None for r in application.requests)


def test_origins_named_in_the_env_file_get_the_ticket_too(launch, realm, sites, tmp_path):
    application, other = sites
    realm.ticket(tmp_path / "cache")
    (tmp_path / ".env").write_text(f'ASSISTANT_NEGOTIATE_ORIGINS="{other.origin} not-an-address"\n')
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=application.origin + "/start"))
    shows(app, app.window(), f"signed in as {realm.principal}")
    wait_until(lambda: realm.principal in other.users("/frame"), what="the frame signed in")
    app.process.terminate()
    assert ('ignoring "not-an-address" in ASSISTANT_NEGOTIATE_ORIGINS: it is not an http or '
            "https address") in app.wait_exit()[2]


class CompanyAuthority:
    """A certificate authority of the test's own and a certificate it signed for localhost;
    `trusting()` runs a program that sees a system trust store holding the authority beside
    the system's own, in a mount namespace of its own: nothing of the machine's changes."""

    def __init__(self, folder):
        self.key, self.certificate = folder / "site-key.pem", folder / "site.pem"
        authority_key, self.authority = folder / "ca-key.pem", folder / "ca.pem"
        run = lambda *argv: subprocess.run(["openssl", *argv], check=True, capture_output=True)
        run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", str(authority_key),
            "-out", str(self.authority), "-days", "1", "-subj", "/CN=Zelnor Test Company CA")
        run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", str(self.key), "-out",
            str(folder / "site.csr"), "-subj", "/CN=localhost")
        (folder / "site.ext").write_text("subjectAltName=DNS:localhost\n")
        run("x509", "-req", "-in", str(folder / "site.csr"), "-CA", str(self.authority),
            "-CAkey", str(authority_key), "-CAcreateserial", "-days", "1", "-extfile",
            str(folder / "site.ext"), "-out", str(self.certificate))
        self.store = folder / "ca-certificates.crt"
        self.store.write_text(SYSTEM_STORE.read_text() + self.authority.read_text())

    def trusting(self, argv):
        mount = f"mount --bind {self.store} {SYSTEM_STORE} && exec \"$@\""
        return ["unshare", "--mount", "--propagation", "private", "sh", "-c", mount, "sh",
                *argv]


SYSTEM_STORE = __import__("pathlib").Path("/etc/ssl/certs/ca-certificates.crt")


@pytest.fixture
def company_site(realm, tmp_path):
    authority = CompanyAuthority(tmp_path)
    site = NegotiateServer(realm, tls=authority)
    yield authority, site
    site.stop()


@pytest.mark.parametrize("program, setting, signed_in", [
    ("assistant", None, True),
    ("assistant", "none", False),
    ("a program on the shell that names no origin", None, False),
])
def test_a_site_of_the_company_authority_signs_in_over_https(launch, realm, company_site,
                                                               tmp_path, default_binary,
                                                               program, setting, signed_in):
    """With the authority in the system's trust store the site loads; and no origin named
    stays none for https sites too, which the engine's HTTP layer would all trust by
    default."""
    authority, site = company_site
    realm.ticket(tmp_path / "cache")
    start = site.origin + "/start"
    argv = [str(default_binary)] if program == "assistant" else \
        [str(PROGRAM_TEST_APP), "pages", "index.html", start]
    app = launch("/usr/bin/unshare", authority.trusting(argv)[1:],
                 env=signed_in_env(realm, tmp_path, STARTUP_URL=start,
                                   ASSISTANT_NEGOTIATE_ORIGINS=setting))
    shows(app, app.window(), f"signed in as {realm.principal}" if signed_in
          else "no ticket, no entry")
    assert any(r["scheme"] == "Negotiate" for r in site.requests) == signed_in


def test_without_the_company_authority_the_site_is_refused(launch, realm, company_site,
                                                           tmp_path):
    _, site = company_site
    realm.ticket(tmp_path / "cache")
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=site.origin + "/start"))
    text = shows(app, app.window(), "certificate was refused")
    assert "Retry" in text and site.requests == []
