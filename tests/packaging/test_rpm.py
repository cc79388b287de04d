"""The .rpm, read with rpm itself: identity, release and epoch, the same files as the .deb,
requirements computed from the binary, and its own marker."""

import re
import subprocess

from conftest import package_format


def rpm_query(package, *args):
    return subprocess.run(["rpm", "-qp", *args, str(package)], check=True, capture_output=True,
                          text=True).stdout


def test_identity_release_and_epoch(rpm):
    assert rpm_query(rpm, "--qf", "%{NAME} %{VERSION} %{RELEASE} %{EPOCH} %{ARCH}") == \
        "assistant 0.1.0 1 0 x86_64"
    info = rpm_query(rpm, "-i")
    assert re.search(r"^Release\s*: 1$", info, re.M)
    assert re.search(r"^Summary\s*: \S", info, re.M)


def test_holds_the_same_files_as_the_deb(rpm, deb):
    listed = set(rpm_query(rpm, "-l", "--qf", "").split())
    # rpmbuild's build-id links are rpm's own way of finding debug data.
    files = {path for path in listed if not path.startswith("/usr/lib/.build-id")
             and path != "/usr/share/doc/assistant"}
    in_deb = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], check=True,
                            capture_output=True).stdout
    in_tar = subprocess.run(["tar", "-t"], input=in_deb, check=True,
                            capture_output=True).stdout.decode().split()
    deb_files = {name.lstrip(".") for name in in_tar if not name.endswith("/")}
    # The folders only the program has are the rpm's own to list; the .deb lists every folder.
    deb_folders = {name.lstrip(".").rstrip("/") for name in in_tar if name.endswith("/")}
    assert files - deb_folders == deb_files
    assert files & deb_folders == {"/usr/lib/assistant", "/usr/lib/assistant/web-process"}


def test_requirements_are_computed_from_the_binary(rpm):
    requires = set(rpm_query(rpm, "--requires").splitlines())
    assert {"libgtk-3.so.0()(64bit)", "libwebkit2gtk-4.1.so.0()(64bit)",
            "libsoup-3.0.so.0()(64bit)", "libbrotlidec.so.1()(64bit)"} <= requires
    # Nothing named by hand: only sonames, and rpm's own capabilities.
    assert all(re.match(r"(lib\S+\.so[.\d]*\(|rpmlib\(|rtld\()", item) for item in requires), \
        requires


def test_recommends_a_dictionary(rpm):
    assert rpm_query(rpm, "--recommends").split() == ["hunspell-en-US"]


def test_packed_program_reads_rpm(rpm, tmp_path):
    archive = subprocess.run(["rpm2cpio", str(rpm)], check=True, capture_output=True).stdout
    subprocess.run(["cpio", "-idm", "--quiet", "./usr/bin/assistant"], input=archive,
                   cwd=tmp_path, check=True)
    assert package_format(tmp_path / "usr" / "bin" / "assistant") == b"RPM"
