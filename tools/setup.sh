#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/:
# the named targets, or everything.
#   tools/setup.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install_missing.sh cmake ninja-build g++ pkg-config qt6-base-dev libsdl2-dev \
    libfluidsynth-dev timgm6mb-soundfont fonts-dejavu-core libgtest-dev libbenchmark-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "$(tools/build_jobs.sh)" "${targets[@]}"
