#!/usr/bin/env bash
# Builds the Debian package from the build and checks what apt would see: dependencies on
# the libraries the program links (found by dpkg-shlibdeps) or opens when first used (SDL,
# FluidSynth), and on a General MIDI SoundFont; the installed files under /usr, in directories of mode 0755 whatever the
# umask, with the copyright file and the changelog.
#   package_test.sh BUILD_DIR
# Exit 77 (skipped) only when dpkg-shlibdeps is not installed.
set -euo pipefail
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
command -v dpkg-shlibdeps >/dev/null || { echo "SKIP: dpkg-shlibdeps (dpkg-dev) is not installed"; exit 77; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A packager's umask must not reach the package.
(umask 077 && cd "$build" && cpack -G DEB -B "$out" >/dev/null)
debs=("$out"/ardeko_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package"; exit 1; }
deb=${debs[0]}

fail() { echo "FAIL: $*"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in "libqt6widgets6 " "libqt6core6 " "libsdl2-2.0-0 " "libfluidsynth3 " "libc6 " \
              "timgm6mb-soundfont | fluid-soundfont-gm"; do
  [[ "$depends" == *"$needed"* ]] || fail "no dependency on $needed"
done
# Files handed over go through a plain socket: Qt's network library is not loaded at start.
[[ "$depends" != *libqt6network6* ]] || fail "a dependency on libqt6network6"
[ "$(dpkg-deb -f "$deb" Package)" = ardeko ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$("$build/ardeko" --version | cut -d' ' -f2)" ] || fail "version"

listing=$(dpkg-deb -c "$deb")
if grep -E '^d' <<<"$listing" | grep -vE '^drwxr-xr-x root/root '; then
  fail "package directories are not 0755 root:root"
fi
contents=$(awk '{ print $6 }' <<<"$listing")
for file in ./usr/bin/ardeko ./usr/share/ardeko/ardekhlp.hlp \
            ./usr/share/doc/ardeko/copyright ./usr/share/doc/ardeko/changelog.gz \
            ./usr/share/applications/org.ardeko.Ardeko.desktop \
            ./usr/share/metainfo/org.ardeko.Ardeko.metainfo.xml \
            ./usr/share/icons/hicolor/16x16/apps/ardeko.png \
            ./usr/share/icons/hicolor/256x256/apps/ardeko.png; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# Nothing of the build's own: no tests, benchmarks or build tools, and no desktop
# database of the packager's (dpkg's trigger makes the user's).
if grep -vE '^\./usr/(bin/ardeko|share/(ardeko|applications/org\.ardeko\.Ardeko\.desktop|metainfo|icons|doc/ardeko)(/|$))|^\./usr/(bin|share|share/applications|share/doc)?/?$|^\./$' <<<"$contents"; then
  fail "the package holds more than the program"
fi
# The changelog's newest entry is the packaged version.
dpkg-deb -x "$deb" "$out/root"
newest=$(gzip -dc "$out/root/usr/share/doc/ardeko/changelog.gz" | head -1)
[[ "$newest" == "ardeko ($(dpkg-deb -f "$deb" Version)) "* ]] || fail "changelog starts with: $newest"
echo "package ok"
