#!/usr/bin/env bash
# Builds everything and starts the desktop program, with the files given, if any. Without a display it says so and shows the
# report of a sample file with the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
build/samples/make-sample-avi build/sample.avi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting build/app/kelvara; a sample file to open: $(pwd)/build/sample.avi"
  exec build/app/kelvara "$@"
fi
echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so kelvara cannot open its window."
echo "On a desktop, run: build/app/kelvara    Without one: xvfb-run build/app/kelvara"
echo "Meanwhile, the report of a sample file (build/sample.avi), from build/cli/kelvara-report:"
echo
exec build/cli/kelvara-report build/sample.avi
