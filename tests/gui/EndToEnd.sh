#!/usr/bin/env bash
# Drives the real program on a real X server (Xvfb): the window "Kelvara" appears with a size
# that cannot be changed, the About box opens from the keyboard, and Return ends the program
# with status 0. Usage: EndToEnd.sh PATH_TO_KELVARA
set -euo pipefail
program=$1

pid=""
scratch=$(mktemp -d)
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "end-to-end: $*" >&2; exit 1; }

# A server of our own on a display number it picks itself, so that no other server, however
# it was started, can be in its way.
unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$(head -n 1 "$scratch/display")"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer: $(cat "$scratch/xvfb.log")"

# Polls for a visible window with exactly this title, for at most 20 seconds, while the
# program runs.
wait_for_window() {
  local title=$1 found=""
  for _ in $(seq 1 400); do
    found=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

start() {
  "$program" 2>"$scratch/program.log" &
  pid=$!
}

start
if ! window=$(wait_for_window "Kelvara"); then
  # Under a heavily loaded machine the program has now and then been turned away by the
  # server at its very start; a program that cannot show its window fails twice.
  kill -0 "$pid" 2>/dev/null && fail "no window titled Kelvara"
  echo "end-to-end: the program ended without a window ($(tr '\n' ' ' <"$scratch/program.log")); once more" >&2
  start
  window=$(wait_for_window "Kelvara") ||
    fail "no window titled Kelvara: $(cat "$scratch/program.log") / server on $DISPLAY: $(cat "$scratch/xvfb.log") / $(xdpyinfo >/dev/null 2>&1 && echo answers || echo "does not answer")"
fi
[ "$(xdotool getwindowname "$window")" = "Kelvara" ] || fail "wrong title"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
minimum=$(sed -n 's/.*program specified minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
maximum=$(sed -n 's/.*program specified maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
[ -n "$minimum" ] && [ "$minimum" = "$maximum" ] || fail "the window can be resized: $hints"
echo "end-to-end: window $window, fixed size $minimum"

xdotool windowfocus --sync "$window"
# The window's menu from the keyboard, then A for About.
xdotool key --clearmodifiers alt+space
sleep 0.3
xdotool key a
about=$(wait_for_window "About Kelvara") || fail "Alt+Space, A did not open the About box"
xdotool windowfocus --sync "$about"
xdotool key Return
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "^About Kelvara\$" >/dev/null 2>&1 || break
  sleep 0.05
done
xdotool search --onlyvisible --name "^About Kelvara\$" >/dev/null 2>&1 && fail "Return did not close the About box"

xdotool windowfocus --sync "$window"
xdotool key Return
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "Return did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
echo "end-to-end: Return ended the program with status 0"
