#!/usr/bin/env bash
# Installs the build into an empty prefix and checks what a desktop finds there: the
# program, its help file where Help Contents looks, the desktop entry and the AppStream
# metainfo (each passing its validator) and the icon at every size of the icon theme.
#   install_test.sh BUILD_DIR
# Exit 77 (skipped) only when a validator is not installed.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
for validator in desktop-file-validate appstreamcli; do
  command -v "$validator" >/dev/null || { echo "SKIP: $validator is not installed"; exit 77; }
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/ardeko" ] || fail "no program in bin"
[ "$("$prefix/bin/ardeko" --version)" = "$("$build/ardeko" --version)" ] || fail "the installed program does not run"
[ -s "$prefix/share/ardeko/ardekhlp.hlp" ] || fail "no help file in share/ardeko"

desktop="$prefix/share/applications/org.ardeko.Ardeko.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Exec=ardeko %f" "Icon=ardeko" "Categories=AudioVideo;Audio;AudioVideoEditing;" \
            "MimeType=audio/x-wav;audio/wav;audio/vnd.wave;"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done

metainfo="$prefix/share/metainfo/org.ardeko.Ardeko.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/ardeko.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # A PNG's width and height are the two big-endian words after its IHDR tag.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width $height" = "$size $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done
echo "installed and valid"
