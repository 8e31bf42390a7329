#!/usr/bin/env bash
# scripts/ensure-deps.sh with apt-get, dpkg-query and systemctl stubbed on PATH, in a mount
# namespace of its own, so that its policy-rc.d lands in a scratch /usr/sbin and systemd seems
# to run; the machine's own services and folders are never touched. Each case starts nginx in
# one state and checks that the script leaves it in that state, and leaves no policy-rc.d.
# Usage: EnsureDepsTest.sh ENSURE_DEPS_SCRIPT   (as root; skipped, with 77, where it cannot run)
set -euo pipefail
script=$(realpath "$1")

if [ -z "${ENSURE_DEPS_INSIDE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for a mount namespace"; exit 77; }
  unshare -m true 2>/dev/null || { echo "skipped: no mount namespace here"; exit 77; }
  exec env ENSURE_DEPS_INSIDE=1 unshare -m bash "$0" "$@"
fi

# In the namespace: mounts from here on are private to it.
mount --make-rprivate /
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" "$scratch/sbin" "$scratch/stubs"
mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/system
mount --bind "$scratch/sbin" /usr/sbin

state=$scratch/state
stubs=$scratch/stubs
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
grep -qxF "$package" "$STATE/installed" || exit 1
echo "install ok installed"
STUB
cat >"$stubs/systemctl" <<'STUB'
#!/bin/bash
echo "systemctl $*" >>"$STATE/log"
now=false
[ "$2" = --now ] && now=true
case $1 in
  is-enabled) read -r word <"$STATE/enabled"; [ "$word" = not-found ] && exit 1; echo "$word"; [ "$word" = enabled ] ;;
  is-active) read -r word <"$STATE/active"; echo "$word"; [ "$word" = active ] ;;
  enable) echo enabled >"$STATE/enabled"; ! $now || echo active >"$STATE/active" ;;
  disable) echo disabled >"$STATE/enabled"; ! $now || echo inactive >"$STATE/active" ;;
  start) echo active >"$STATE/active" ;;
  stop) echo inactive >"$STATE/active" ;;
esac
STUB
# Installs as Debian's nginx does: its service is enabled, then started unless policy-rc.d says
# 101. INTERRUPT: the user presses Ctrl-C once the service is enabled.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
[ "$1" = update ] && exit 0
echo "apt-get $*" >>"$STATE/log"
[ -e /usr/sbin/policy-rc.d ] && echo "policy-rc.d during the install" >>"$STATE/log"
for package in "$@"; do
  case $package in -*) continue ;; esac
  if ! grep -qxF nginx "$STATE/installed"; then
    echo nginx >>"$STATE/installed"
    echo enabled >"$STATE/enabled"
    if [ -n "${INTERRUPT:-}" ]; then kill -INT "$PPID"; kill -INT $$; fi
    if [ ! -x /usr/sbin/policy-rc.d ] || /usr/sbin/policy-rc.d nginx start; then echo active >"$STATE/active"; fi
  fi
  echo "$package" >>"$STATE/installed"
done
STUB
chmod +x "$stubs"/*

failures=0
check() {  # NAME CONDITION MESSAGE
  if ! eval "$2"; then
    echo "FAIL $1: $3" >&2
    failures=$((failures + 1))
  fi
}

# NAME INSTALLED ENABLED ACTIVE [OWN_POLICY] [INTERRUPT]; nginx-light is missing in every case.
run_case() {
  local name=$1 installed=$2 enabled=$3 active=$4 own_policy=${5:-} interrupt=${6:-}
  mkdir -p "$state" && rm -f "$state"/* /usr/sbin/policy-rc.d
  printf '%s\n' $installed >"$state/installed"
  echo "$enabled" >"$state/enabled"
  echo "$active" >"$state/active"
  : >"$state/log"
  [ -n "$own_policy" ] && printf '#!/bin/sh\nexit 0\n' >/usr/sbin/policy-rc.d
  local status=0
  # Ctrl-C reaches a script whose SIGINT is not ignored, whatever started this test.
  STATE=$state INTERRUPT=$interrupt PATH="$stubs:$PATH" env --default-signal=INT \
    bash "$script" nginx-light >"$state/out" 2>&1 || status=$?
  local expected_enabled=$enabled expected_active=$active
  [ "$enabled" = not-found ] && expected_enabled=disabled  # installed now, yet not to start at boot
  check "$name" '[ "$(cat "$state/enabled")" = "$expected_enabled" ]' \
    "enabled: $(cat "$state/enabled"), not $expected_enabled; calls: $(tr '\n' ';' <"$state/log")"
  check "$name" '[ "$(cat "$state/active")" = "$expected_active" ]' \
    "active: $(cat "$state/active"), not $expected_active; calls: $(tr '\n' ';' <"$state/log")"
  check "$name" 'grep -q "policy-rc.d during the install" "$state/log"' "services were free to start during the install"
  if [ -n "$own_policy" ]; then
    check "$name" '[ "$(cat /usr/sbin/policy-rc.d 2>/dev/null)" = "$(printf "#!/bin/sh\nexit 0")" ]' \
      "the administrator's policy-rc.d was not left as it was"
  else
    check "$name" '[ ! -e /usr/sbin/policy-rc.d ]' "a policy-rc.d was left behind"
  fi
  if [ -n "$interrupt" ]; then
    check "$name" '[ "$status" -ne 0 ]' "an interrupted install ended with status 0"
  else
    check "$name" '[ "$status" -eq 0 ]' "status $status: $(cat "$state/out")"
  fi
}

run_case "a new nginx stays off" "" not-found inactive
run_case "the administrator's running nginx runs on" "nginx" enabled active
run_case "a disabled nginx started by hand runs on" "nginx" disabled active
run_case "an enabled nginx stopped by hand stays stopped" "nginx" enabled inactive
run_case "the administrator's policy-rc.d stays" "" not-found inactive own
run_case "Ctrl-C during apt-get" "" not-found inactive "" yes

[ "$failures" -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "ensure-deps: all cases leave nginx and policy-rc.d as they were"
