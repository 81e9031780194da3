#!/usr/bin/env bash
# Sets up and builds everything, then runs the whole test suite. The install test checks
# the desktop entry and the AppStream metainfo with their validators; the package test
# builds the Debian package (dpkg-shlibdeps, file).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_missing.sh desktop-file-utils appstream dpkg-dev file
tools/setup.sh
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
