#!/usr/bin/env bash
# The Debian package that `make package` built: its dependencies come from the
# libraries the binary links, and unpacked into a scratch root it holds the
# program, the desktop entry, the icons, the metainfo and its screenshot at
# their standard places, all still valid.
# Usage: check-package.sh <package.deb> <identifier> <component id> <executable>
set -euo pipefail
deb=$1 identifier=$2 component=$3 executable=$4
if [[ ! -f $deb ]]; then
  echo "no package at $deb: build it with 'make package' (make test does)" >&2
  exit 1
fi
fail() { echo "package: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The libraries the window, the keyring and the gateway link, by package.
for library in libwebkit2gtk-4.1-0 libgtk-3-0 libsecret-1-0 libssl3 libcurl4 libbrotli1 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for path in \
  "usr/bin/$executable" \
  "usr/share/applications/$identifier.desktop" \
  "usr/share/metainfo/$component.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$identifier.svg" \
  "usr/share/$executable/screenshots/home.png" \
  "usr/lib/$executable/web-extensions/libnivra-document-channel.so"; do
  [[ -s $root/$path ]] || fail "missing /$path"
done
for size in 16 24 32 48 64 128 256 512; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$identifier.png
  [[ $(identify -format '%wx%h' "$png") == "${size}x${size}" ]] || fail "icon $png is not ${size}x${size}"
done
[[ -x $root/usr/bin/$executable ]] || fail "the program is not executable"
"$root/usr/bin/$executable" --version | grep -q '^Nivra ' || fail "the packaged program does not run"
# WebKit finds the document channel's extension by this entry point.
nm -D --defined-only "$root/usr/lib/$executable/web-extensions/libnivra-document-channel.so" |
  grep -q ' webkit_web_extension_initialize_with_user_data$' ||
  fail "the web-process extension lacks its entry point"
desktop-file-validate "$root/usr/share/applications/$identifier.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$component.metainfo.xml" >/dev/null
# Every screenshot the metainfo names is carried by the package.
grep -o '<image>[^<]*</image>' "$root/usr/share/metainfo/$component.metainfo.xml" | sed 's#.*/\([^/<]*\)</image>#\1#' |
  while read -r shot; do
    [[ -s $root/usr/share/$executable/screenshots/$shot ]] || fail "the metainfo names $shot, which the package lacks"
  done
echo "package: $(basename "$deb") holds everything at its place"
