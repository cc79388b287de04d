#!/bin/sh
# Renders the packaging icons from icon.svg. The build does not run this: rerun it after changing
# icon.svg and commit the outputs.
# Needs the Debian packages librsvg2-bin (rsvg-convert), imagemagick (convert) and icnsutils (png2icns).
set -eu

here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {
    rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio "$here/icon.svg" --output "$2"
}

render 32 "$here/32x32.png"
render 128 "$here/128x128.png"
render 256 "$here/128x128@2x.png"

for size in 16 24 48 64 512; do
    render "$size" "$work/$size.png"
done

png2icns "$here/icon.icns" "$work/16.png" "$here/32x32.png" "$here/128x128.png" \
    "$here/128x128@2x.png" "$work/512.png" >/dev/null

# -strip keeps ImageMagick's time stamps out, so that equal input gives equal bytes.
convert "$work/16.png" "$work/24.png" "$here/32x32.png" "$work/48.png" "$work/64.png" \
    "$here/128x128@2x.png" -strip "$here/icon.ico"
