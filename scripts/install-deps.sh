#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running need ("run", the default) or
# that building and every test need ("test"); quick when they are all there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libxcb1-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev nlohmann-json3-dev
  # who may write a `.env` is in its ACL as much as in its mode bits
  libacl1-dev
  # the user's certificates on the desktop's PKCS#11 tokens (GnuTLS reads them through p11-kit)
  libgnutls28-dev
  shared-mime-info
  # desktop programs the link opener hands addresses to
  xdg-utils libglib2.0-bin
)
if [ "${1:-run}" = test ]; then
  packages+=(
    # unit tests, then the real program in a real X server with a private session bus
    googletest libgtest-dev clang-format git
    xvfb x11-utils xdotool imagemagick dbus dbus-x11
    # a soft token holding a user's key and certificate, for the sites that ask for one
    softhsm2 gnutls-bin
    # a window manager, for the tests of what a window asks of one (maximize, fullscreen, ...)
    openbox
    python3 python3-pytest python3-pytest-xdist python3-pytest-rerunfailures python3-dbus python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0
    python3-xlib
    # a terminal's copy and paste, for the clipboard tests
    xclip
    # the English dictionary the packages recommend, which the spell-checking tests check with,
    # and the accessibility bus the tests read the window's own widgets on
    hunspell-en-us at-spi2-core gir1.2-atspi-2.0
    # the fuzz targets (libFuzzer) and the sanitizer build
    clang-14 libclang-rt-14-dev
    # a real status icon host (a bar with a watcher of its own) that shows tray icon menus
    haskell-gtk-sni-tray-utils
    # the packages (.deb, .rpm, AppImage directory image) and their checks
    dpkg-dev rpm patchelf desktop-file-utils appstream glib-networking dconf-gsettings-backend
    librsvg2-common libgtk-3-common lintian cpio openssl binutils
    # company sign-in: a Kerberos realm of the test's own and a web server that asks for tickets
    krb5-kdc krb5-admin-server krb5-user python3-gssapi
  )
fi

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"
