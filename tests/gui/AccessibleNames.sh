#!/usr/bin/env bash
# The AT-SPI test's own X server and D-Bus session: Xvfb on a display it picks itself, and
# dbus-run-session, in which the AT-SPI bus starts on demand and ends with the session.
# Usage: AccessibleNames.sh KELVARA MAKE_SAMPLE_AVI
set -euo pipefail
program=$1 make_sample=$2
here=$(cd "$(dirname "$0")" && pwd)

xvfb=""
scratch=$(mktemp -d)
cleanup() {
  set +e
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "accessible names: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

"$make_sample" "$scratch/sample clip.avi" >/dev/null
# The session's own bus, and nothing of the caller's.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- /usr/bin/python3 "$here/AccessibleNames.py" "$program" "$scratch/sample clip.avi"
