#!/usr/bin/env bash
# Makes, once, the bare Debian 12 that the package test BareInstall installs into: a minbase
# system by debootstrap, from the mirror of apt's own sources, with its package lists. Each
# call then keeps in its apt cache the packages that installing kelvara-report and
# python3-kelvara there will want (those holding the libraries the built programs load, and
# python3), so that the test itself runs with no network at all. Only this step reaches the
# mirror, as installing the build's own packages does. Needs root; without it, nothing is made
# and the test skips.
# Usage: bare-debian.sh ROOT BUILD_DIR
set -euo pipefail
root=$1 build=$2
say() { echo "bare Debian 12: $*"; }
[ "$(id -u)" = 0 ] || { say "needs root; not made, so the test BareInstall skips"; exit 0; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

if [ ! -f "$root/.kelvara-bare" ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  rm -rf "$root" "$root.new"
  mkdir -p "$(dirname "$root")"
  say "making $root by debootstrap (minbase) from ${mirror:=http://deb.debian.org/debian}"
  debootstrap --variant=minbase bookworm "$root.new" "$mirror" >"$root.log" 2>&1 ||
    { tail -5 "$root.log" >&2; exit 1; }
  mv "$root.new" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  in_root apt-get update -q >/dev/null
  in_root apt-get clean
  rm -f "$root.log"
  touch "$root/.kelvara-bare"
fi

# The packages that hold, on this machine (a Debian 12 too), the libraries the programs load.
programs=("$build/cli/kelvara-report" "$build"/lib/*/kelvara/kelvara-web.so "$build/lib/libkelvara.so.1")
for program in "${programs[@]}"; do [ -f "$program" ] || { say "$program is not built" >&2; exit 1; }; done
libraries=$(ldd "${programs[@]}" | awk '/=> \// {print $3}' | sort -u | xargs realpath)
# A library no package holds (one of the build's own) is left to the packages themselves.
wanted=$( (dpkg -S $libraries 2>/dev/null || true) | cut -d: -f1 | sort -u | tr '\n' ' ')
download() {
  in_root apt-get install -y -q --download-only --no-install-recommends $wanted python3 >"$root.log" 2>&1
}
if ! download; then  # lists too old for the mirror
  in_root apt-get update -q >/dev/null && download || { tail -5 "$root.log" >&2; exit 1; }
fi
rm -f "$root.log"
say "$root is ready, with $(ls "$root/var/cache/apt/archives" | grep -c '\.deb$') packages in its cache"
