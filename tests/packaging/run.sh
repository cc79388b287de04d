#!/usr/bin/env bash
# Builds the packages with scripts/package.sh, then checks them as a user meets them: the
# .deb installed with apt-get (and removed again afterwards), the .rpm read with rpm, the
# AppImage directory image run from a copy in an X server of its own, and its start hook
# alone. Installing the .deb needs root, so this runs as root (through sudo if need be).
# With ASSISTANT_PACKAGES_DIR set, checks the packages there instead of building.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=ASSISTANT_PACKAGES_DIR "$0" "$@"
fi

if [ -z "${ASSISTANT_PACKAGES_DIR:-}" ]; then
  scripts/package.sh
fi
scripts/install-missing.sh \
  lintian rpm cpio binutils desktop-file-utils appstream xvfb xdotool x11-utils dbus \
  python3-pytest openssl

/usr/bin/python3 -m pytest -q -rP -p no:cacheprovider tests/packaging "$@"
