#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install_missing.sh cmake ninja-build g++ pkg-config qt6-base-dev libsdl2-dev \
    libfluidsynth-dev timgm6mb-soundfont fonts-dejavu-core libgtest-dev libbenchmark-dev

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
