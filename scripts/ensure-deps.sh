#!/usr/bin/env bash
# Installs the Debian packages that the build needs and that are missing, and leaves the
# system's services as it found them.
# Usage: ensure-deps.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq

# The tests start web servers of their own on 127.0.0.1; installing one must not also leave a
# system web server listening on port 80, nor change one that an administrator runs. On Debian
# 12 nginx-light is a metapackage over nginx, so it can be missing while nginx runs. Services
# are kept from starting or stopping during the install (policy-rc.d, honoured by invoke-rc.d
# and deb-systemd-invoke); afterwards each service the install touched gets back exactly the
# state it had before: enabled or not, running or not.
services=()
for package in "${missing[@]}"; do
  case $package in nginx | nginx-light | nginx-core | nginx-full | nginx-extras) services=(nginx) ;; esac
done
systemd=false
[ -d /run/systemd/system ] && command -v systemctl >/dev/null && systemd=true
declare -A was_enabled=() was_active=() had_script=()
for service in "${services[@]}"; do
  if $systemd; then
    was_enabled[$service]=$(systemctl is-enabled "$service" 2>/dev/null || true)
    was_active[$service]=$(systemctl is-active "$service" 2>/dev/null || true)
  else
    had_script[$service]=$([ -e "/etc/init.d/$service" ] && echo yes || echo no)
  fi
done

restore_services() {
  local service now
  for service in "${services[@]}"; do
    if $systemd; then
      now=$(systemctl is-enabled "$service" 2>/dev/null || true)
      if [ "${was_enabled[$service]}" = enabled ] && [ "$now" != enabled ]; then
        "${as_root[@]}" systemctl enable "$service" >/dev/null 2>&1 || true
      elif [ "${was_enabled[$service]}" != enabled ] && [ "$now" = enabled ]; then
        "${as_root[@]}" systemctl disable "$service" >/dev/null 2>&1 || true
      fi
      now=$(systemctl is-active "$service" 2>/dev/null || true)
      if [ "${was_active[$service]}" = active ] && [ "$now" != active ]; then
        "${as_root[@]}" systemctl start "$service" >/dev/null 2>&1 || true
      elif [ "${was_active[$service]}" != active ] && [ "$now" = active ]; then
        "${as_root[@]}" systemctl stop "$service" >/dev/null 2>&1 || true
      fi
    elif [ "${had_script[$service]}" = no ] && [ -e "/etc/init.d/$service" ] && command -v update-rc.d >/dev/null; then
      # Newly installed without systemd: policy-rc.d kept it from starting; keep it from boot.
      "${as_root[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
    fi
  done
}

policy=/usr/sbin/policy-rc.d
own_policy=false
cleaned=false
# On every way out, Ctrl-C during apt-get included: a policy-rc.d left behind would keep every
# later service from starting.
clean_up() {
  $cleaned && return
  cleaned=true
  restore_services
  if $own_policy; then
    "${as_root[@]}" rm -f "$policy"
  fi
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ ${#services[@]} -gt 0 ] && [ ! -e "$policy" ]; then
  own_policy=true
  printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 755 "$policy"
fi
status=0
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
exit "$status"
