#!/usr/bin/env bash
# Builds everything and shows the report of a sample AVI header that the project writes itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
build/samples/make-sample-avi build/sample.avi
exec build/cli/kelvara-report build/sample.avi
