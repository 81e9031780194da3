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
# The distribution's hardening flags (stack protector, fortify, relro, bind now, PIE),
# given on every configure so that an older build-package/ gets them too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-package -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF -DARDEKO_BENCHMARKS=OFF \
      -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build build-package --parallel "$(tools/build_jobs.sh)"
(cd build-package && cpack -G DEB)
# Readable by apt's sandbox user whatever the umask.
install -m 0644 build-package/ardeko_*.deb .
ls ardeko_*.deb
