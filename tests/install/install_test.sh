#!/usr/bin/env bash
# Installs the build into an empty prefix and checks what a desktop finds there: the
# program, its help file where Help Contents looks, the desktop entry and the AppStream
# metainfo (each passing its validator) and the icon at every size of the icon theme.
#   install_test.sh BUILD_DIR
#   install_test.sh --run-build SOURCE_DIR SCRATCH_DIR
# The second form first makes the build that ./run.sh makes (its target alone) in a fresh
# folder under SCRATCH_DIR, and installs that.
# Exit 77 (skipped) only when a validator is not installed.
set -euo pipefail
usage="usage: install_test.sh BUILD_DIR | --run-build SOURCE_DIR SCRATCH_DIR"
for validator in desktop-file-validate appstreamcli update-desktop-database; do
  command -v "$validator" >/dev/null || { echo "SKIP: $validator is not installed"; exit 77; }
done

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
if [ "${1:-}" = --run-build ]; then
  source=${2:?$usage}
  build=$(mktemp -d "${3:?$usage}/run-build.XXXXXX")
  scratch+=("$build")
  target=$(sed -n 's|^tools/setup.sh \(.*\)$|\1|p' "$source/run.sh")
  [ -n "$target" ] || { echo "FAIL: cannot tell what run.sh builds"; exit 1; }
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$source" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --parallel "$("$source/tools/build_jobs.sh")" --target $target >/dev/null
else
  build=${1:?$usage}
fi

prefix=$(mktemp -d)
scratch+=("$prefix")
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

# What `gio open x.wav` looks up for a per-user install.
grep -qxE 'audio/x-wav=(.*;)?org\.ardeko\.Ardeko\.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop database does not offer Ardeko for audio/x-wav"

[ -s "$prefix/share/doc/ardeko/copyright" ] || fail "no copyright file"
gzip -t "$prefix/share/doc/ardeko/changelog.gz" || fail "no changelog"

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
