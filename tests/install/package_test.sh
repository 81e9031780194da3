#!/usr/bin/env bash
# Builds the Debian package from the build and checks what apt would see: dependencies on
# the libraries the program links, found by dpkg-shlibdeps, and on a General MIDI
# SoundFont; and the installed files under /usr.
#   package_test.sh BUILD_DIR
# Exit 77 (skipped) only when dpkg-shlibdeps is not installed.
set -euo pipefail
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
command -v dpkg-shlibdeps >/dev/null || { echo "SKIP: dpkg-shlibdeps (dpkg-dev) is not installed"; exit 77; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
debs=("$out"/ardeko_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package"; exit 1; }
deb=${debs[0]}

fail() { echo "FAIL: $*"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in "libqt6widgets6 " "libqt6network6 " "libsdl2-2.0-0 " "libfluidsynth3 " "libc6 " \
              "timgm6mb-soundfont | fluid-soundfont-gm"; do
  [[ "$depends" == *"$needed"* ]] || fail "no dependency on $needed"
done
[ "$(dpkg-deb -f "$deb" Package)" = ardeko ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$("$build/ardeko" --version | cut -d' ' -f2)" ] || fail "version"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/ardeko ./usr/share/ardeko/ardekhlp.hlp \
            ./usr/share/applications/org.ardeko.Ardeko.desktop \
            ./usr/share/metainfo/org.ardeko.Ardeko.metainfo.xml \
            ./usr/share/icons/hicolor/16x16/apps/ardeko.png \
            ./usr/share/icons/hicolor/256x256/apps/ardeko.png; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# Nothing of the build's own: no tests, benchmarks or build tools.
if grep -vE '^\./usr/(bin/ardeko|share/(ardeko|applications|metainfo|icons)(/|$))|^\./usr/(bin|share)?/?$|^\./$' <<<"$contents"; then
  fail "the package holds more than the program"
fi
echo "package ok"
