#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; quick when
# they are all there already.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev nlohmann-json3-dev
  shared-mime-info
  # tests: unit, then the real program in a real X server with a private session bus
  googletest libgtest-dev
  xvfb x11-utils xdotool imagemagick dbus dbus-x11 at-spi2-core
  python3 python3-pytest python3-pytest-xdist python3-dbus python3-gi gir1.2-glib-2.0 python3-xlib
  # desktop programs the link opener may use
  xdg-utils libglib2.0-bin
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
