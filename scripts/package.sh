#!/usr/bin/env bash
# Builds the Debian packages in build-package/, which cpack also makes a flat APT repository
# (cmake/AptRepository.cmake: Packages, Packages.gz, Release). It installs only what
# building the programs and their manual pages needs (scripts/debian-build-packages.txt), not
# the test stack, and builds without tests and benchmarks in a folder of its own, so that
# build/ keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-deps.sh $(cat scripts/debian-build-packages.txt)
dir=build-package
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKELVARA_BENCH=OFF
fi
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
cd "$dir"
cpack -G DEB
ls "$PWD"/*.deb
echo "APT source for them: deb [trusted=yes] file:$PWD ./"
