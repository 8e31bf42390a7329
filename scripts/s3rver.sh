#!/usr/bin/env bash
# Installs s3rver, the local S3 store that the S3 tests start, into BUILD_DIR/s3rver from the npm
# registry (Debian packages no S3 server). Usage: s3rver.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1/s3rver
[ -f "$dir/node_modules/s3rver/bin/s3rver.js" ] && exit 0
# Debian's nodejs and npm, where no other Node.js is installed.
command -v npm >/dev/null || bash scripts/ensure-deps.sh nodejs npm
mkdir -p "$dir"
npm install --prefix "$dir" --no-audit --no-fund --loglevel=error s3rver@3.7.1
