"""The AppImage start hook on its own, in a stand-in image whose program only writes down
the environment and descriptors it was started with: the theme choice, the notes the link
opener restores from, and the paths into the image."""

import pathlib
import shutil
import subprocess

import pytest

from conftest import ROOT

APPRUN = ROOT / "packaging" / "appimage" / "AppRun"
# What AppRun runs apart from bash's built-ins; the test's PATH holds only these, plus a
# stand-in gsettings where a case has one.
TOOLS = ["dirname", "readlink", "sed", "tail", "cksum", "mkdir", "mktemp", "mv", "rm"]


@pytest.fixture
def image(tmp_path):
    """A stand-in image in a folder whose name needs quoting."""
    root = tmp_path / "my apps" / "Test.AppDir"
    (root / "usr" / "bin").mkdir(parents=True)
    loaders = root / "usr" / "lib" / "gdk-pixbuf-2.0" / "2.10.0"
    loaders.mkdir(parents=True)
    (loaders / "loaders.cache.in").write_text(
        '"@APPDIR@/usr/lib/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-svg.so"\n"svg" 6\n')
    shutil.copy(APPRUN, root / "AppRun")
    record = tmp_path / "record"
    program = root / "usr" / "bin" / "assistant"
    program.write_text(f"""#!/bin/bash
{{
  printf 'ARGS'; printf ' [%s]' "$@"; printf '\\n'
  printf 'FD73 %s\\n' "$(/usr/bin/readlink /proc/self/fd/73)"
  /usr/bin/env -0 | /usr/bin/tr '\\0' '\\n' | /usr/bin/sed 's/^/ENV /'
}} > '{record}'
""")
    program.chmod(0o755)
    return root, record


def run_hook(image, tmp_path, env, gsettings=None, args=()):
    """Runs AppRun; gsettings is (output, status) for a stand-in on PATH, or None for none.
    Gives the program's arguments, its descriptor 73 and its environment."""
    root, record = image
    tools = tmp_path / "tools"
    tools.mkdir(exist_ok=True)
    for tool in TOOLS:
        link = tools / tool
        if not link.exists():
            link.symlink_to(shutil.which(tool))
    fake = tools / "gsettings"
    fake.unlink(missing_ok=True)
    if gsettings is not None:
        output, status = gsettings
        fake.write_text("#!/bin/bash\n"
                        '[ "$*" = "get org.gnome.desktop.interface gtk-theme" ] || exit 3\n'
                        f"printf '%s\\n' \"{output}\"\nexit {status}\n")
        fake.chmod(0o755)
    home = tmp_path / "home"
    home.mkdir(exist_ok=True)
    full = {"PATH": str(tools), "HOME": str(home), **env}
    subprocess.run([str(root / "AppRun"), *args], env=full, check=True, timeout=30)
    lines = record.read_text().splitlines()
    seen = dict(line[4:].split("=", 1) for line in lines if line.startswith("ENV "))
    fd = next(line[5:] for line in lines if line.startswith("FD73 "))
    return lines[0], fd, seen, full


THEMES = [
    # (gsettings answer or None, GTK_THEME, settings.ini theme, variant the program gets)
    (("'Adwaita-dark'", 0), None, None, "Adwaita:dark"),
    (("'Yaru-dark'", 0), "Adwaita", None, "Adwaita:dark"),
    (("'Yaru-Dark'", 0), None, None, "Adwaita:dark"),
    (("'Yaru'", 0), "Adwaita:dark", None, "Adwaita"),
    (("'Darkly'", 0), None, None, "Adwaita"),
    (("'HighContrast'", 0), None, "Arc-dark", "Adwaita"),
    (("''", 0), "Arc-Dark", None, "Adwaita:dark"),
    (("No such schema", 1), "Adwaita:dark", None, "Adwaita:dark"),
    (None, "Arc-dark", None, "Adwaita:dark"),
    (None, "Arc", "Breeze-dark", "Adwaita"),
    (None, None, "Breeze-dark", "Adwaita:dark"),
    (None, None, "Breeze", "Adwaita"),
    (None, None, None, "Adwaita"),
]


@pytest.mark.parametrize("gsettings, gtk_theme, ini_theme, expected", THEMES)
def test_theme_variant_follows_the_desktop_theme_name(image, tmp_path, gsettings, gtk_theme,
                                                      ini_theme, expected):
    env = {"XDG_CONFIG_HOME": str(tmp_path / "config")}
    if gtk_theme is not None:
        env["GTK_THEME"] = gtk_theme
    if ini_theme is not None:
        ini = tmp_path / "config" / "gtk-3.0" / "settings.ini"
        ini.parent.mkdir(parents=True)
        ini.write_text(f"[Settings]\ngtk-theme-name = {ini_theme}\ngtk-font-name=Cantarell 11\n")
    _, _, seen, _ = run_hook(image, tmp_path, env, gsettings)
    assert seen["GTK_THEME"] == expected
    assert seen["GDK_BACKEND"] == "x11"


def test_every_change_is_noted_as_it_was(image, tmp_path):
    root, _ = image
    before = {"GDK_BACKEND": "wayland", "XDG_DATA_DIRS": "/opt/share:/usr/share",
              "ASSISTANT_ORIGINAL_STALE": "from another program", "ASSISTANT_UNSET_OTHER": "1",
              "XDG_CACHE_HOME": str(tmp_path / "cache"), "KEPT": "as it was"}
    args, fd, seen, given = run_hook(image, tmp_path, before, ("'Adwaita'", 0),
                                     args=["one arg", ""])

    assert args == "ARGS [one arg] []"
    assert pathlib.Path(fd) == root / "usr" / "lib"
    lib = root / "usr" / "lib"
    assert seen["WEBKIT_INJECTED_BUNDLE_PATH"] == str(lib / "webkit2gtk-4.1" / "injected-bundle")
    assert seen["GIO_MODULE_DIR"] == str(lib / "gio" / "modules")
    assert seen["XDG_DATA_DIRS"] == f"{root}/usr/share:/opt/share:/usr/share"

    # Notes from elsewhere are dropped; every variable the hook changed has exactly one note
    # that tells its earlier state, and nothing else changed.
    notes = {k: v for k, v in seen.items() if k.startswith(("ASSISTANT_ORIGINAL_",
                                                              "ASSISTANT_UNSET_"))}
    program_env = {k: v for k, v in seen.items() if k not in notes and k not in ("PWD", "SHLVL", "_")}
    changed = {k for k in set(program_env) | set(given)
               if program_env.get(k) != given.get(k) and not k.startswith("ASSISTANT_")}
    expected_notes = {}
    for name in changed:
        if name in given:
            expected_notes[f"ASSISTANT_ORIGINAL_{name}"] = given[name]
        else:
            expected_notes[f"ASSISTANT_UNSET_{name}"] = "1"
    assert notes == expected_notes
    assert {"GTK_THEME", "GDK_BACKEND", "XDG_DATA_DIRS", "GIO_MODULE_DIR",
            "WEBKIT_INJECTED_BUNDLE_PATH", "GDK_PIXBUF_MODULE_FILE"} <= changed
    assert notes["ASSISTANT_ORIGINAL_GDK_BACKEND"] == "wayland"
    assert notes["ASSISTANT_UNSET_GTK_THEME"] == "1"


def test_image_loader_list_is_written_for_where_the_image_is(image, tmp_path):
    root, _ = image
    cache = tmp_path / "cache"
    _, _, seen, _ = run_hook(image, tmp_path, {"XDG_CACHE_HOME": str(cache)})
    assert seen["XDG_DATA_DIRS"] == f"{root}/usr/share:/usr/local/share:/usr/share"
    listed = pathlib.Path(seen["GDK_PIXBUF_MODULE_FILE"])
    assert listed.parent == cache / "com.zelnorix.assistant"
    assert listed.read_text().splitlines()[0] == \
        f'"{root}/usr/lib/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-svg.so"'
    written = listed.stat().st_mtime_ns

    # Started again from the same place: the list is left as it is.
    run_hook(image, tmp_path, {"XDG_CACHE_HOME": str(cache)})
    assert listed.stat().st_mtime_ns == written
    assert [p.name for p in listed.parent.iterdir()] == [listed.name]


def test_program_still_starts_when_the_loader_list_cannot_be_written(image, tmp_path):
    blocked = tmp_path / "cache"
    blocked.mkdir()
    (blocked / "com.zelnorix.assistant").write_text("a file where the folder should be")
    _, _, seen, _ = run_hook(image, tmp_path, {"XDG_CACHE_HOME": str(blocked)})
    assert "GDK_PIXBUF_MODULE_FILE" not in seen
    assert seen["ASSISTANT_UNSET_GTK_THEME"] == "1"
