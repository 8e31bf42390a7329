# Sourced by the tests that drive the real window: starts an X server of the test's own on a
# display number the server picks itself, so that no other server can be in its way.
# -noreset: by default the server resets whenever its last client disconnects, and turns away a
# client that connects during the reset; the tests' probes connect and disconnect all the time.
# Usage: start_xvfb SCRATCH WIDTHxHEIGHT [XVFB_OPTION...]
# Sets xvfb (the server's pid) and DISPLAY; returns 1, with the server's log in SCRATCH/xvfb.log,
# when it did not start or does not answer.
start_xvfb() {
  local scratch=$1 size=$2
  shift 2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb=$!
  for _ in $(seq 1 200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$scratch/display" ] || return 1
  export DISPLAY=":$(head -n 1 "$scratch/display")"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
