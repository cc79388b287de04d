"""The .deb as a user gets it: installed with apt-get, its files where the desktop looks for
them, its program opening its window, and lintian's verdict."""

import os
import struct
import subprocess

import pytest

from conftest import APP_ID, REPORTING_PAGE, package_format

EXPECTED_FILES = {
    "/usr/bin/assistant",
    "/usr/lib/assistant/web-process/libshell-web-process.so",
    f"/usr/share/applications/{APP_ID}.desktop",
    f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"/usr/share/icons/hicolor/32x32/apps/{APP_ID}.png",
    f"/usr/share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"/usr/share/icons/hicolor/256x256/apps/{APP_ID}.png",
    f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
}
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


@pytest.fixture(scope="module")
def installed(deb):
    env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
    subprocess.run([*APT, "install", "--no-install-recommends", str(deb.resolve())], env=env,
                   check=True, capture_output=True, timeout=600)
    yield
    subprocess.run([*APT, "remove", "assistant"], env=env, check=True, capture_output=True,
                   timeout=600)


def test_metadata_and_computed_dependencies(deb):
    fields = dict(
        line.split(": ", 1) for line in subprocess.run(
            ["dpkg-deb", "-f", str(deb), "Package", "Version", "Architecture", "Depends",
             "Recommends"],
            check=True, capture_output=True, text=True).stdout.splitlines())
    assert (fields["Package"], fields["Version"], fields["Architecture"]) == \
        ("assistant", "0.1.0", "amd64")
    depends = {item.split()[0] for item in fields["Depends"].split(", ")}
    # What dpkg-shlibdeps finds the program linked against, each with its package.
    assert {"libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsoup-3.0-0", "libbrotli1",
            "libglib2.0-0"} <= depends
    # A dictionary for the spell checker, English unless the user has one of their own.
    assert fields["Recommends"] == "hunspell-en-us | hunspell-dictionary"


def test_lintian_finds_no_error(deb):
    result = subprocess.run(["lintian", "--pedantic", "--display-info", str(deb)], capture_output=True,
                            text=True, timeout=300)
    tags = [line for line in result.stdout.splitlines() if line[:3] in ("E: ", "W: ", "I: ",
                                                                           "P: ")]
    print("lintian:\n" + "\n".join(tags or ["(nothing)"]))
    assert not [tag for tag in tags if tag.startswith("E: ")]
    # Every binary in it, the program and the module its web processes load, is hardened.
    assert not [tag for tag in tags if " hardening-" in tag]
    assert result.returncode == 0, result.stderr


def test_installed_files_are_where_the_desktop_looks(installed):
    listed = set(subprocess.run(["dpkg", "-L", "assistant"], check=True, capture_output=True,
                                text=True).stdout.split())
    assert EXPECTED_FILES <= listed
    for size in (32, 128, 256):
        assert png_size(f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png") == (size, size)
    subprocess.run(["desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop"],
                   check=True)
    subprocess.run(["appstreamcli", "validate", "--no-net",
                    f"/usr/share/metainfo/{APP_ID}.metainfo.xml"], check=True,
                   capture_output=True)
    assert package_format("/usr/bin/assistant") == b"DEB"


def test_installed_program_opens_its_window_on_the_start_page(installed, run_program, server):
    app = run_program(["/usr/bin/assistant"],
                      env={"STARTUP_URL": server.page("/start", REPORTING_PAGE)})
    assert server.report() == {"shell": "function", "title": "reporting"}
    assert app.title(app.window()) == "Zelnor IT Assistant"
