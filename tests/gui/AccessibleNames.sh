#!/usr/bin/env bash
# The AT-SPI test's own X server and D-Bus session: Xvfb on a display it picks itself, and
# dbus-run-session, in which the AT-SPI bus starts on demand and ends with the session.
# Usage: AccessibleNames.sh KELVARA MAKE_SAMPLE_AVI
set -euo pipefail
program=$1 make_sample=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/Xvfb.sh"

xvfb=""
scratch=$(mktemp -d)
cleanup() {
  set +e
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

unset QT_QPA_PLATFORM
start_xvfb "$scratch" 1280x1024 || { echo "accessible names: Xvfb did not start or does not answer" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }

"$make_sample" "$scratch/sample clip.avi" >/dev/null
# The session's own bus, and nothing of the caller's.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- /usr/bin/python3 "$here/AccessibleNames.py" "$program" "$scratch/sample clip.avi"
