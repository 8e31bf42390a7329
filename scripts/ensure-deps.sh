#!/usr/bin/env bash
# Installs the Debian packages that the build needs and that are missing.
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
# system web server listening on port 80. Services are kept from starting during the install
# (policy-rc.d, honoured by invoke-rc.d and deb-systemd-invoke), and the web server's service
# is disabled afterwards, so it does not start at the next boot either.
services=()
for package in "${missing[@]}"; do
  case $package in nginx-light) services+=(nginx) ;; esac
done
policy=/usr/sbin/policy-rc.d
own_policy=false
if [ ${#services[@]} -gt 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 755 "$policy"
  own_policy=true
fi
status=0
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if $own_policy; then
  "${as_root[@]}" rm -f "$policy"
fi
for service in "${services[@]}"; do
  if [ -d /run/systemd/system ]; then
    "${as_root[@]}" systemctl disable --now "$service" >/dev/null 2>&1 || true
  elif command -v update-rc.d >/dev/null; then
    "${as_root[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
  fi
done
exit "$status"
