"""A Kerberos realm of the test's own: an MIT KDC on 127.0.0.1 with a fresh database, a
service key for HTTP/localhost in a keytab and a user with a password. Nothing asks DNS."""

import os
import pathlib
import socket
import subprocess

from harness import free_port, wait_until

REALM = "SIGNIN.TEST"
USER = "ada"
PASSWORD = "kdc-pw-7Tq2"


class Realm:
    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.port = free_port()
        self.config = self.folder / "krb5.conf"
        self.keytab = self.folder / "http.keytab"
        self.principal = f"{USER}@{REALM}"
        kdc = self.folder / "kdc"
        kdc.mkdir(exist_ok=True)
        self.config.write_text(f"""[libdefaults]
 default_realm = {REALM}
 dns_lookup_kdc = false
 dns_lookup_realm = false
 dns_canonicalize_hostname = false
 rdns = false
 udp_preference_limit = 1
[realms]
 {REALM} = {{
  kdc = 127.0.0.1:{self.port}
 }}
[domain_realm]
 localhost = {REALM}
 127.0.0.1 = {REALM}
""")
        self.kdc_config = self.folder / "kdc.conf"
        self.kdc_config.write_text(f"""[kdcdefaults]
 kdc_ports = {self.port}
 kdc_tcp_ports = {self.port}
[realms]
 {REALM} = {{
  database_name = {kdc}/principal
  key_stash_file = {kdc}/stash
  acl_file = {kdc}/kadm5.acl
  kdc_ports = {self.port}
  kdc_tcp_ports = {self.port}
 }}
[logging]
 kdc = FILE:{kdc}/kdc.log
""")
        self.env = {"KRB5_CONFIG": str(self.config), "KRB5_KDC_PROFILE": str(self.kdc_config),
                    "KRB5_TRACE": "/dev/null"}
        self._process = None

    def _run(self, *argv, input=None, env=None):
        subprocess.run(list(argv), env={**os.environ, **self.env, **(env or {})}, input=input,
                       text=True, check=True, capture_output=True, timeout=30)

    def start(self):
        self._run("kdb5_util", "create", "-s", "-r", REALM, "-P", "master-pw-test")
        self._run("kadmin.local", "-r", REALM, "-q", f"addprinc -pw {PASSWORD} {USER}")
        for host in ("localhost", "127.0.0.1"):
            self._run("kadmin.local", "-r", REALM, "-q", f"addprinc -randkey HTTP/{host}")
            self._run("kadmin.local", "-r", REALM, "-q",
                      f"ktadd -k {self.keytab} HTTP/{host}")
        self._process = subprocess.Popen(
            ["krb5kdc", "-n", "-r", REALM], env={**os.environ, **self.env},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def listening():
            with socket.socket() as probe:
                return probe.connect_ex(("127.0.0.1", self.port)) == 0
        wait_until(listening, timeout=10, what="the KDC")
        return self

    def ticket(self, cache, lifetime=None):
        """Signs the user in (kinit) into the credential cache `cache`."""
        argv = ["kinit"] + (["-l", lifetime] if lifetime else []) + [self.principal]
        self._run(*argv, input=PASSWORD + "\n", env={"KRB5CCNAME": f"FILE:{cache}"})
        return f"FILE:{cache}"

    def stop(self):
        if self._process and self._process.poll() is None:
            self._process.terminate()
            self._process.wait(timeout=10)
