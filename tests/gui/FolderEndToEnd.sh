#!/usr/bin/env bash
# Drives the collection window of the real program on a real X server (Xvfb): `kelvara FOLDER`
# over a folder of built files (one not an AVI file, one in a subfolder), then
#  - every row copied (Ctrl+A, Ctrl+C) equals kelvara-report's --csv for the same columns;
#  - a click on a column's header sorts the rows by it;
#  - the search field keeps the matching rows only;
#  - a double-click and Return on a row each open that file's own window, Alt+Return its
#    Header Details;
#  - Export CSV writes exactly what kelvara-report --csv -r FOLDER writes.
# Usage: FolderEndToEnd.sh KELVARA KELVARA_REPORT MAKE_SAMPLE_AVI
set -euo pipefail
program=$1 report=$2 make_sample=$3
. "$(dirname "$0")/Xvfb.sh"
python=/usr/bin/python3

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
fail() {
  echo "folder end-to-end: $*" >&2
  echo "--- program's standard error:" >&2
  cat "$scratch/program.log" >&2 2>/dev/null || true
  exit 1
}

unset QT_QPA_PLATFORM
start_xvfb "$scratch" 1600x1000 || fail "Xvfb did not start or does not answer"
# Remembered widths and columns of another run would move the headers.
export XDG_CONFIG_HOME="$scratch/config"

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
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}

# --- The folder ---
cd "$scratch"
mkdir -p clips/sub
"$make_sample" clips/a-camera.avi
"$make_sample" --streams 4 clips/b-four.avi
"$make_sample" --avix 2 clips/sub/c-avix.avi
printf 'RIFF\004\000\000\000WAVE' >clips/d-broken.avi
echo "not a clip" >clips/notes.txt

columns=path,number,kind,formatName,compression,company,frameWidth,frameHeight,frameRate,samplingRate,channels,streamSeconds,bitRate,findings,reason,playable
"$report" --csv --decoders --fields=$columns -r clips >csv 2>/dev/null || true
# The rows as tab-separated text: as they are, sorted by kind (stable), and those of b-four.
"$python" - <<'EOF'
import csv
with open("csv", newline="") as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]
kind = header.index("kind")
def write(name, chosen):
    with open(name, "w") as out:
        for row in [header] + chosen:
            out.write("\t".join(row) + "\n")
write("expected-all", body)
write("expected-by-kind", sorted(body, key=lambda row: row[kind].lower()))
write("expected-search", [row for row in sorted(body, key=lambda row: row[kind].lower()) if "b-four" in row[0]])
EOF
[ "$(wc -l <expected-all)" -eq 10 ] || fail "kelvara-report gave $(wc -l <expected-all) lines, not a header and 9 rows"

"$program" clips 2>"$scratch/program.log" &
pid=$!
window=$(wait_for_window "clips — Kelvara") || fail "no window titled \"clips — Kelvara\""
xdotool windowfocus --sync "$window"

# Copies all rows until they equal $1: the rows arrive, and "playable" follows them.
copy_equals() {
  for _ in $(seq 1 ${2:-100}); do
    xdotool key --clearmodifiers ctrl+a ctrl+c
    xclip -o -selection clipboard >shown 2>/dev/null || true
    cmp -s shown "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
copy_equals expected-all || fail "the copied rows differ from --csv: $(diff shown expected-all | head -n 20)"
echo "folder end-to-end: all $(($(wc -l <expected-all) - 1)) rows copied equal kelvara-report --csv"

# The header row lies below the menu bar and the search field; its height depends on the
# style's font, so each height in turn is clicked on the "Kind" column's header (its default
# place) until the rows come out sorted by kind. A click on a row only selects it.
header_y=""
for y in $(seq 50 4 130); do
  xdotool mousemove --window "$window" 310 "$y" click 1
  sleep 0.2
  if copy_equals expected-by-kind 3; then header_y=$y; break; fi
done
[ -n "$header_y" ] || fail "clicking the Kind header did not sort by kind: $(diff shown expected-by-kind | head -n 20)"
echo "folder end-to-end: a click on the Kind header (y $header_y) sorts the rows by kind"

xdotool key --clearmodifiers ctrl+f
xdotool type --delay 20 "b-four"
xdotool key Tab
copy_equals expected-search 30 || fail "the search for b-four kept other rows: $(diff shown expected-search | head -n 20)"
echo "folder end-to-end: the search keeps the $(($(wc -l <expected-search) - 1)) rows of b-four.avi"

# The first row sits just below the header.
for how in double-click Return; do
  if [ "$how" = double-click ]; then
    xdotool mousemove --window "$window" 120 $((header_y + 24)) click --repeat 2 --delay 80 1
  else
    xdotool windowfocus --sync "$window" key Home key Return
  fi
  own=$(wait_for_window "b-four.avi — Kelvara") || fail "$how did not open the file's own window"
  xdotool windowfocus --sync "$own" key Escape
  wait_gone "b-four.avi — Kelvara" || fail "Escape did not close the file's window"
  echo "folder end-to-end: $how on a row opened its file's window"
done

xdotool windowfocus --sync "$window" key alt+Return
details=$(wait_for_window "Header Details") || fail "Alt+Return on a row did not open its Header Details"
xdotool windowfocus --sync "$details" key Escape
wait_gone "Header Details" || fail "Escape did not close Header Details"
echo "folder end-to-end: Alt+Return on a row opened its Header Details"

xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+e
chooser=$(wait_for_window "Export CSV") || fail "Ctrl+E did not open the export dialog"
xdotool windowfocus --sync "$chooser"
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$scratch/exported.csv"
xdotool key Return
for _ in $(seq 1 100); do
  [ -s exported.csv ] && break
  sleep 0.05
done
"$report" --csv -r clips >expected.csv 2>/dev/null || true
cmp exported.csv expected.csv || fail "the exported CSV differs from kelvara-report --csv -r: $(diff exported.csv expected.csv | head)"
echo "folder end-to-end: Export CSV wrote exactly kelvara-report --csv -r clips ($(wc -c <expected.csv) bytes)"

xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+w
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "closing the collection window did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "folder end-to-end: closing the window ended the program with status 0"
