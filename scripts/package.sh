#!/usr/bin/env bash
# Builds the Debian package build/kelvara_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
cd build
cpack -G DEB
ls "$PWD"/kelvara_*.deb
