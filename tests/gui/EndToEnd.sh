#!/usr/bin/env bash
# Drives the real program on a real X server (Xvfb).
#  1. Without a file: the window "Kelvara" appears with a size that cannot be changed, the
#     About box opens from the window menu by each of its keys, and Return ends the program
#     with status 0.
#  2. With a file: the window, titled after it, shows its report, read back through the
#     clipboard and compared with kelvara-report's; Alt+Return opens Header Details and Escape
#     closes it; Escape ends the program with status 0.
#  3. With two files: two windows, and the program ends, with status 0, when the last closes.
# Usage: EndToEnd.sh KELVARA KELVARA_REPORT MAKE_SAMPLE_AVI
set -euo pipefail
program=$1 report=$2 make_sample=$3
. "$(dirname "$0")/Xvfb.sh"

pid=""
xvfb=""
scratch=$(mktemp -d)
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Everything that tells why a step failed: the program's own words, the server's log with a
# line for every connection, whether the server still answers, and its listening sockets.
diagnose() {
  echo "--- program (pid ${pid:-none}, $( [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo running || echo ended)), standard error:"
  cat "$scratch/program.log" 2>/dev/null
  echo "--- server on ${DISPLAY:-?} (pid $xvfb, $(kill -0 "$xvfb" 2>/dev/null && echo running || echo ended)); xdpyinfo: $(xdpyinfo >/dev/null 2>&1 && echo answers || echo "does not answer")"
  echo "--- its sockets: $(grep -F "/tmp/.X11-unix/X${DISPLAY#:}" /proc/net/unix | awk '{print $NF}' | sort | uniq -c | tr '\n' ' ')"
  local connections
  connections=$(grep -c " connected from " "$scratch/xvfb.log" || true)
  echo "--- its log: $connections connections in all; the program's pid $( [ -n "$pid" ] && grep -q "pid=$pid )" "$scratch/xvfb.log" && echo "did" || echo "did not") connect; besides connections it says:"
  grep -vE "AUDIT: .* (connected from local host|disconnected)" "$scratch/xvfb.log" | tail -n 20
  echo "--- its last lines:"
  tail -n 6 "$scratch/xvfb.log"
}
fail() {
  echo "end-to-end: $*" >&2
  diagnose >&2
  exit 1
}

# -audit 4 logs every connection for diagnose.
unset QT_QPA_PLATFORM
start_xvfb "$scratch" 1280x1024 -audit 4 || fail "Xvfb did not start or does not answer"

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

# Waits at most 10 seconds for the program to end, and checks that it ended with status 0.
expect_exit_zero() {
  local how=$1 status=0
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "$how did not end the program"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$how ended the program with status $status"
  echo "end-to-end: $how ended the program with status 0"
}

# --- 1. No file ---
"$program" 2>"$scratch/program.log" &
pid=$!
window=$(wait_for_window "Kelvara") || fail "no window titled Kelvara"
[ "$(xdotool getwindowname "$window")" = "Kelvara" ] || fail "wrong title"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
minimum=$(sed -n 's/.*program specified minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
maximum=$(sed -n 's/.*program specified maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
[ -n "$minimum" ] && [ "$minimum" = "$maximum" ] || fail "the window can be resized: $hints"
echo "end-to-end: window $window, fixed size $minimum"

# The window's menu from each of its keys, then A for About.
for keys in alt+space Menu shift+F10; do
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$keys"
  sleep 0.3
  xdotool key a
  about=$(wait_for_window "About Kelvara") || fail "$keys, A did not open the About box"
  xdotool windowfocus --sync "$about"
  xdotool key Return
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^About Kelvara\$" >/dev/null 2>&1 || break
    sleep 0.05
  done
  xdotool search --onlyvisible --name "^About Kelvara\$" >/dev/null 2>&1 && fail "Return did not close the About box"
done
echo "end-to-end: Alt+Space, the menu key and Shift+F10 open the window menu"
# Alt+Return is the Header Details key: without a file it does nothing, and above all it does
# not press the focused Close button.
xdotool windowfocus --sync "$window"
xdotool key alt+Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "Alt+Return without a file ended the program"
xdotool search --onlyvisible --name "^Header Details\$" >/dev/null 2>&1 && fail "Alt+Return without a file opened Header Details"

xdotool windowfocus --sync "$window"
xdotool key Return
expect_exit_zero "Return"

# --- 2. A file on the command line ---
"$make_sample" "$scratch/sample clip.avi"
"$report" "$scratch/sample clip.avi" >"$scratch/expected"
[ -s "$scratch/expected" ] || fail "kelvara-report gave no report of the sample"
"$program" "$scratch/sample clip.avi" 2>"$scratch/program.log" &
pid=$!
# Titled after the file once it shows it, so that windows can be told apart in a task bar.
window=$(wait_for_window "sample clip.avi — Kelvara") || fail "no window titled after the file"
xdotool windowfocus --sync "$window"
# Into the report, select it all and copy it; the report is written once the window is up, so
# ask again until it is there.
shown=""
for _ in $(seq 1 100); do
  xdotool mousemove --window "$window" 200 150 click 1 key ctrl+a key ctrl+c
  xclip -o -selection clipboard >"$scratch/shown" 2>/dev/null || true
  cmp -s "$scratch/shown" "$scratch/expected" && { shown=yes; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$shown" ] || fail "the window does not show the file's report; it shows: $(od -c "$scratch/shown" | head -n 20)"
echo "end-to-end: the window shows the report of the file given on the command line ($(wc -l <"$scratch/expected") lines)"
xdotool key alt+Return
details=$(wait_for_window "Header Details") || fail "Alt+Return did not open Header Details"
xdotool windowfocus --sync "$details" key Escape
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "^Header Details\$" >/dev/null 2>&1 || break
  sleep 0.05
done
xdotool search --onlyvisible --name "^Header Details\$" >/dev/null 2>&1 && fail "Escape did not close Header Details"
echo "end-to-end: Alt+Return opened Header Details, Escape closed it"
xdotool windowfocus --sync "$window"
xdotool key Escape
expect_exit_zero "Escape"

# --- 3. Two files: a window each, and the program ends with the last of them ---
"$program" "$scratch/sample clip.avi" "$scratch/sample clip.avi" 2>"$scratch/program.log" &
pid=$!
windows=""
for _ in $(seq 1 400); do
  windows=$(xdotool search --onlyvisible --name "^sample clip.avi — Kelvara\$" 2>/dev/null || true)
  [ "$(wc -w <<<"$windows")" -eq 2 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ "$(wc -w <<<"$windows")" -eq 2 ] || fail "two files did not give two windows: ${windows:-none}"
first=$(head -n 1 <<<"$windows")
xdotool windowfocus --sync "$first" key Escape
for _ in $(seq 1 100); do
  [ "$(xdotool search --onlyvisible --name "^sample clip.avi — Kelvara\$" 2>/dev/null | wc -l)" -eq 1 ] && break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null || fail "the program ended with one of its two windows still to close"
last=$(xdotool search --onlyvisible --name "^sample clip.avi — Kelvara\$" 2>/dev/null | head -n 1)
[ -n "$last" ] || fail "closing one of two windows closed both"
xdotool windowfocus --sync "$last" key Escape
expect_exit_zero "Escape in the last of two windows"
