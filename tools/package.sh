#!/usr/bin/env bash
# Builds the Debian package ardeko_VERSION_ARCH.deb in the top folder, from a release
# build of the program alone in build-package/. Install it with
#   sudo apt-get install ./ardeko_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install_missing.sh cmake ninja-build g++ pkg-config qt6-base-dev libsdl2-dev \
    libfluidsynth-dev timgm6mb-soundfont fonts-dejavu-core dpkg-dev file

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-package -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF -DARDEKO_BENCHMARKS=OFF
cmake --build build-package --parallel "$(tools/build_jobs.sh)"
(cd build-package && cpack -G DEB)
cp build-package/ardeko_*.deb .
ls ardeko_*.deb
