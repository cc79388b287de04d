#!/usr/bin/env bash
# Usage: make-appdir.sh BUILD_DIR APPDIR
# Makes the AppImage directory image from BUILD_DIR's install tree: the program and its
# desktop files under usr/, the engine's helper processes, the GIO modules and image
# loaders the bundled libraries use, and every shared library all of these need except
# those excluded-libraries.txt leaves to the host, in usr/lib with run paths that find them
# there wherever the image is put.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build_dir=${1:?usage: make-appdir.sh BUILD_DIR APPDIR}
appdir=${2:?usage: make-appdir.sh BUILD_DIR APPDIR}
app_id=com.zelnorix.assistant
host_lib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Must match the descriptor that AppRun opens on usr/lib.
helper_fd=73

rm -rf -- "$appdir"
mkdir -p -- "$appdir"
appdir=$(cd "$appdir" && pwd)
usr=$appdir/usr
lib=$usr/lib
DESTDIR=$appdir cmake --install "$build_dir" --prefix /usr --strip >/dev/null

copy() { # SOURCE... DESTINATION_FOLDER
  mkdir -p -- "${@: -1}"
  cp -L -- "$@"
}

# The engine's helper processes and the bundle it injects into its web processes.
copy "$host_lib"/webkit2gtk-4.1/WebKit{Web,Network,GPU}Process "$lib/webkit2gtk-4.1"
copy "$host_lib"/webkit2gtk-4.1/injected-bundle/libwebkit2gtkinjectedbundle.so \
  "$lib/webkit2gtk-4.1/injected-bundle"

# GIO modules: TLS (the network process needs it for every https address), proxies, and
# the settings back-end that keeps GSettings writes.
copy "$host_lib"/gio/modules/{libgiognutls,libgiognomeproxy,libgiolibproxy,libdconfsettings}.so \
  "$lib/gio/modules"

# Image loaders beyond the built-in ones, SVG among them for GTK's symbolic icons.
pixbuf_dir=gdk-pixbuf-2.0/2.10.0
copy "$host_lib/$pixbuf_dir"/loaders/*.so "$lib/$pixbuf_dir/loaders"

# GTK's own settings schemas (its file chooser aborts without them) and the MIME database
# the built-in pages' content types are sniffed with.
copy /usr/share/glib-2.0/schemas/org.gtk.Settings.*.gschema.xml "$usr/share/glib-2.0/schemas"
glib-compile-schemas "$usr/share/glib-2.0/schemas"
copy /usr/share/mime/{mime.cache,globs,globs2,magic,aliases,subclasses,types,generic-icons,icons,treemagic,XMLnamespaces,version} \
  "$usr/share/mime"

# Every library the program, the helpers and the modules need, by the name they ask for,
# found by following the needs of what is bundled: what only an excluded library needs is
# the host's business, as that library is.
mapfile -t excluded < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$here/excluded-libraries.txt")
is_excluded() {
  local pattern
  for pattern in "${excluded[@]}"; do
    # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}
elf_files_in() { # FOLDER: the ELF files in it
  find "$1" -type f \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) -exec sh -c \
    'for f; do [ "$(head -c 4 "$f" | tail -c 3)" = ELF ] && printf "%s\n" "$f"; done' sh {} +
}
mapfile -t pending < <(elf_files_in "$usr")
declare -A found=() bundled=()
for file in "${pending[@]}"; do # where this machine's loader finds each name
  while read -r name arrow path _; do
    [[ $arrow == "=>" ]] || continue
    if [[ $path == "not" ]]; then
      echo "$file needs $name, which this machine does not have" >&2
      exit 1
    fi
    found[$name]=$path
  done < <(ldd "$file")
done
while [[ ${#pending[@]} -gt 0 ]]; do
  file=${pending[-1]}
  unset 'pending[-1]'
  for name in $(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'); do
    [[ -z ${bundled[$name]:-} ]] && ! is_excluded "$name" || continue
    bundled[$name]=${found[$name]:?$file needs $name, which ldd did not find}
    pending+=("${bundled[$name]}")
  done
done
for name in "${!bundled[@]}"; do
  cp -L -- "${bundled[$name]}" "$lib/$name"
  chmod 0644 -- "$lib/$name"
done

# Run paths: each file finds usr/lib relative to its own folder, the program through
# $ORIGIN/../lib. Libraries need their own, as a run path applies only to the direct needs
# of the file that carries it.
mapfile -t elf_files < <(elf_files_in "$usr")
for file in "${elf_files[@]}"; do
  relative=$(realpath --relative-to="$(dirname "$file")" "$lib")
  if [[ $relative == . ]]; then
    patchelf --set-rpath '$ORIGIN' "$file"
  else
    patchelf --set-rpath "\$ORIGIN/$relative" "$file"
  fi
done

# WebKitGTK starts its helper processes from a folder compiled into it and honours no
# variable for it (only for the injected bundle). Its copy here is pointed at
# /proc/self/fd/N/webkit2gtk-4.1 instead, N being a descriptor AppRun keeps open on usr/lib:
# the engine's processes inherit it, so the path resolves inside the image wherever that is.
# Only the prefix is rewritten, padded with slashes to the same length, so that the string's
# tail, which the linker may share with other strings, stays as it was.
webkit=$lib/libwebkit2gtk-4.1.so.0
size_before=$(stat -c %s "$webkit")
replaced=$(perl -e '
  my ($path, $from, $to) = @ARGV;
  die "no room for $to in $from\n" if length($to) > length($from);
  $to .= "/" x (length($from) - length($to));
  open(my $in, "<:raw", $path) or die "$path: $!\n";
  my $data = do { local $/; <$in> };
  close $in;
  my $count = $data =~ s/\Q$from\E(?=webkit2gtk-4\.1\0)/$to/g;
  open(my $out, ">:raw", $path) or die "$path: $!\n";
  print $out $data;
  close $out or die "$path: $!\n";
  print $count || 0;' "$webkit" "$host_lib/" "/proc/self/fd/$helper_fd")
if [[ $replaced != 1 || $(stat -c %s "$webkit") != "$size_before" ]]; then
  echo "could not point $webkit at the image's helper processes ($replaced places)" >&2
  exit 1
fi

# GdkPixbuf's loader list for this layout, with the image's place left to AppRun.
"$host_lib/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders" "$lib/$pixbuf_dir"/loaders/*.so |
  sed "s|\"$appdir/|\"@APPDIR@/|" >"$lib/$pixbuf_dir/loaders.cache.in"
"$host_lib/glib-2.0/gio-querymodules" "$lib/gio/modules"

"$here/../set-package-format.sh" "$usr/bin/assistant" APP

install -m 0755 "$here/AppRun" "$appdir/AppRun"
cp "$usr/share/applications/$app_id.desktop" "$appdir/"
cp "$usr/share/icons/hicolor/256x256/apps/$app_id.png" "$appdir/"
ln -s "$app_id.png" "$appdir/.DirIcon"
