#!/usr/bin/env bash
# Builds and runs the inspection benchmark (Google Benchmark).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
exec build/bench/kelvara_bench "$@"
