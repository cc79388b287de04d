#!/usr/bin/env bash
# Runs the given test binary as an unprivileged user made for this run and removed after it.
set -euo pipefail
binary=$1
if [ "$(id -u)" != 0 ]; then
  echo "making a test user needs root; run as $(id -un), the plain run covers the non-root rows"
  exit 77
fi
name=envfile-$$
useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$name"
work=$(mktemp -d)
trap 'userdel "$name" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# The build folder may be closed to others, so the user gets a copy of its own.
cp "$binary" "$work/"
chown -R "$name:" "$work"
cd "$work"
setpriv --reuid="$name" --regid="$name" --init-groups \
  env HOME="$work" TMPDIR="$work" "$work/$(basename "$binary")" "${@:2}"
