"""The AppImage directory image: its layout, libraries that resolve inside it, and the
program running from a copy of it elsewhere, with the engine's helper processes and
libraries taken from that copy and not from the host."""

import fnmatch
import http.server
import os
import pathlib
import shutil
import ssl
import subprocess
import threading

import pytest

from conftest import (APP_ID, REPORTING_PAGE, ROOT, executable, mapped_files, package_format,
                      process_tree)
from harness import wait_until

EXCLUDED = [line.split("#")[0].strip()
            for line in (ROOT / "packaging" / "appimage" / "excluded-libraries.txt")
            .read_text().splitlines()]
EXCLUDED = [pattern for pattern in EXCLUDED if pattern]
# The engine's own stack, which every process of the program must take from the image.
ENGINE = ["libgtk-3.so.0", "libgdk-3.so.0", "libwebkit2gtk-4.1.so.0",
          "libjavascriptcoregtk-4.1.so.0", "libsoup-3.0.so.0", "libglib-2.0.so.0"]
HELPERS = ["WebKitWebProcess", "WebKitNetworkProcess"]


def resolved(path):
    """name -> path, as the loader resolves the file's libraries (ldd)."""
    found = {}
    for line in subprocess.run(["ldd", str(path)], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=>":
            found[parts[0]] = parts[2]
    return found


def soname_of(path):
    dynamic = subprocess.run(["objdump", "-p", path], capture_output=True, text=True).stdout
    for line in dynamic.splitlines():
        if line.split()[:1] == ["SONAME"]:
            return line.split()[1]
    return os.path.basename(path)


def test_layout(appdir):
    assert os.access(appdir / "AppRun", os.X_OK)
    assert (appdir / f"{APP_ID}.png").is_file()
    assert os.readlink(appdir / ".DirIcon") == f"{APP_ID}.png"
    subprocess.run(["desktop-file-validate", str(appdir / f"{APP_ID}.desktop")], check=True)
    lib = appdir / "usr" / "lib"
    for helper in [*HELPERS, "WebKitGPUProcess"]:
        assert os.access(lib / "webkit2gtk-4.1" / helper, os.X_OK), helper
    assert (lib / "webkit2gtk-4.1" / "injected-bundle" / "libwebkit2gtkinjectedbundle.so").is_file()
    assert (lib / "gio" / "modules" / "libgiognutls.so").is_file()
    assert (appdir / "usr" / "share" / "glib-2.0" / "schemas" / "gschemas.compiled").is_file()
    assert package_format(appdir / "usr" / "bin" / "assistant") == b"APP"


def test_libraries_resolve_inside_the_image_except_the_hosts_own(appdir):
    lib = appdir / "usr" / "lib"
    program = appdir / "usr" / "bin" / "assistant"
    dynamic = subprocess.run(["readelf", "-d", str(program)], check=True, capture_output=True,
                             text=True).stdout
    assert "Library runpath: [$ORIGIN/../lib]" in dynamic

    for file in [program, lib / "webkit2gtk-4.1" / "WebKitWebProcess",
                 lib / "webkit2gtk-4.1" / "injected-bundle" / "libwebkit2gtkinjectedbundle.so",
                 lib / "gio" / "modules" / "libgiognutls.so"]:
        found = resolved(file)
        assert "not found" not in found.values(), (file, found)
        for name in ENGINE:
            if name in found or file.name in ("assistant", "WebKitWebProcess"):
                assert pathlib.Path(found[name]).resolve() == (lib / name).resolve(), (file, name)
        assert not found["libc.so.6"].startswith(str(appdir))
    assert pathlib.Path(resolved(program)["libbrotlidec.so.1"]).resolve() == \
        (lib / "libbrotlidec.so.1").resolve()

    bundled = [p.name for p in lib.iterdir() if p.is_file()]
    assert not [name for name in bundled
                if any(fnmatch.fnmatchcase(name, pattern) for pattern in EXCLUDED)]


@pytest.fixture
def moved_copy(appdir, tmp_path):
    """The image somewhere else, under a name that needs quoting: nothing may depend on
    where it was made."""
    target = tmp_path / "somewhere else" / "Assistant.AppDir"
    target.parent.mkdir()
    if os.stat(appdir).st_dev == os.stat(target.parent).st_dev:
        subprocess.run(["cp", "-al", str(appdir), str(target)], check=True)
    else:
        shutil.copytree(appdir, target, symlinks=True)
    return target


def test_runs_with_the_engine_processes_and_libraries_of_the_image(moved_copy, run_program,
                                                                    server):
    app = run_program([moved_copy / "AppRun"],
                      env={"STARTUP_URL": server.page("/start", REPORTING_PAGE)})
    assert server.report() == {"shell": "function", "title": "reporting"}
    assert app.title(app.window()) == "Zelnor IT Assistant"

    image = str(moved_copy) + "/"
    lib = moved_copy / "usr" / "lib"
    carried = {p.name for p in lib.iterdir() if p.is_file()}

    def helpers():
        found = {os.path.basename(executable(pid)): pid
                 for pid in process_tree(app.process.pid)[1:]}
        return found if all(name in found for name in HELPERS) else None
    started = wait_until(helpers, what="the engine's helper processes")

    assert executable(app.process.pid) == str(moved_copy / "usr" / "bin" / "assistant")
    for name in HELPERS:
        assert executable(started[name]) == str(lib / "webkit2gtk-4.1" / name)
    bundle = str(lib / "webkit2gtk-4.1" / "injected-bundle" / "libwebkit2gtkinjectedbundle.so")
    assert bundle in mapped_files(started["WebKitWebProcess"])

    # The program takes every library the image carries from the image.
    from_host = {soname_of(path) for path in mapped_files(app.process.pid)
                 if ".so" in path and not path.startswith(image)}
    assert not from_host & carried, sorted(from_host & carried)
    # The helpers link the host's FreeType directly, and so may get the host's copies of
    # what it needs first; the engine's own stack comes from the image.
    for name in HELPERS:
        maps = mapped_files(started[name])
        for library in ENGINE:
            assert any(path.startswith(str(lib / library)) for path in maps), (name, library)


@pytest.fixture
def https_address(tmp_path):
    """An https server on 127.0.0.1 with a throw-away certificate the engine will not trust:
    enough to make it start TLS."""
    key, certificate = tmp_path / "key.pem", tmp_path / "certificate.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-keyout", str(key), "-out", str(certificate)],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), http.server.BaseHTTPRequestHandler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    yield f"https://127.0.0.1:{server.server_address[1]}/"
    server.shutdown()
    server.server_close()


def test_https_uses_the_images_tls_module(appdir, run_program, https_address):
    app = run_program([appdir / "AppRun"], env={"STARTUP_URL": https_address})
    module = str(appdir / "usr" / "lib" / "gio" / "modules" / "libgiognutls.so")

    def network_process_with_tls():
        for pid in process_tree(app.process.pid)[1:]:
            if executable(pid).endswith("/WebKitNetworkProcess") and module in mapped_files(pid):
                return pid
        return None
    wait_until(network_process_with_tls, what="the image's TLS module in the network process")
