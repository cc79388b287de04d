"""Kerberos single sign-on (HTTP Negotiate) against a real KDC of the test's own and a web
server that lets in only users with a ticket: the start-up page's origin gets the ticket,
other origins do not, and ASSISTANT_NEGOTIATE_ORIGINS names more or none."""

import json
import subprocess
import threading
import time

import pytest

from harness import wait_until
from kerberos_realm import Realm

SERVER = __import__("pathlib").Path(__file__).with_name("negotiate_server.py")


@pytest.fixture(scope="module")
def realm(tmp_path_factory):
    kdc = Realm(tmp_path_factory.mktemp("realm")).start()
    yield kdc
    kdc.stop()


class NegotiateServer:
    """negotiate_server.py on localhost, whose requests are read as they come."""

    def __init__(self, realm, frame=None):
        argv = ["/usr/bin/python3", str(SERVER), "0"] + ([frame] if frame else [])
        self.process = subprocess.Popen(
            argv, env={**realm.env, "KRB5_KTNAME": str(realm.keytab)}, stdout=subprocess.PIPE,
            text=True)
        self.port = int(self.process.stdout.readline())
        self.origin = f"http://localhost:{self.port}"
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


@pytest.mark.parametrize("ticket", ["none", "expired"])
def test_without_a_valid_ticket_the_sites_refusal_shows(launch, realm, sites, tmp_path, ticket):
    application, _ = sites
    if ticket == "expired":
        realm.ticket(tmp_path / "cache", lifetime="1s")
        time.sleep(1.5)
    app = launch(env=signed_in_env(realm, tmp_path, STARTUP_URL=application.origin + "/start"))
    window = app.window()
    shows(app, window, "no ticket, no entry")
    assert set(application.users("/start")) == {None}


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
