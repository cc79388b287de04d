#!/usr/bin/env bash
# Usage: set-package-format.sh PROGRAM CODE
# Overwrites the three-byte package-format marker in PROGRAM's own ELF section, .pkgfmt,
# with CODE (DEB, RPM, APP, ...), in place: nothing else in the file changes, so a stripped
# or already packaged copy stays as it is apart from those bytes.
set -euo pipefail

program=${1:?usage: set-package-format.sh PROGRAM CODE}
code=${2:?usage: set-package-format.sh PROGRAM CODE}
[[ $code =~ ^[A-Z]{3}$ ]] || { echo "marker must be three capital letters: $code" >&2; exit 2; }

# objdump -h: "Idx Name Size VMA LMA File-off Algn"; the numbers are hexadecimal.
read -r size offset < <(objdump -h "$program" | awk '$2 == ".pkgfmt" { print $3, $6 }')
if [[ -z ${size:-} ]]; then
  echo "$program has no .pkgfmt section" >&2
  exit 1
fi
if (( 16#$size != 3 )); then
  echo "$program: .pkgfmt holds $((16#$size)) bytes, not 3" >&2
  exit 1
fi

printf '%s' "$code" | dd of="$program" bs=1 seek=$((16#$offset)) count=3 conv=notrunc status=none

# Read back through objcopy's own view of the section. It writes its output through a
# temporary file and a rename, so it gets a file of ours, never a device such as /dev/stdout.
section=$(mktemp)
trap 'rm -f "$section"' EXIT
objcopy -O binary --only-section=.pkgfmt "$program" "$section"
written=$(<"$section")
if [[ $written != "$code" ]]; then
  echo "$program: .pkgfmt reads '$written' after writing '$code'" >&2
  exit 1
fi
