#!/usr/bin/env bash
# Runs the README's test command on a freshly set-up Debian 12: a new chroot made from a
# debootstrap tree (copied, so the tree itself stays unused), a fresh clone of this
# repository's HEAD in it, and nothing run there before. As root; needs debootstrap's tree.
# Usage: fresh-debian-test.sh BASE_TREE WORK_DIR [LOG]
#   BASE_TREE  a tree from `debootstrap --variant=minbase bookworm BASE_TREE`, never used itself
#   WORK_DIR   where the chroot is made; removed at the end
set -euo pipefail
base=$1 root=$2 log=${3:-/dev/stdout}
repo=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "needs root" >&2; exit 1; }
[ -x "$base/bin/bash" ] || { echo "$base is not a debootstrap tree" >&2; exit 1; }
[ ! -e "$root" ] || { echo "$root exists already" >&2; exit 1; }

mounted=()
cleanup() {
  set +e
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R -l "${mounted[i]}"; done
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$base" "$root"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
# The tests need /dev/null, /dev/full and pseudo-terminals.
mount --rbind /dev "$root/dev" && mounted+=("$root/dev")
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q "$repo" "$root/root/kelvara"
# As CI runs it: root, CI=true, no terminal, a plain environment.
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  CI=true LANG=C.UTF-8 ${KELVARA_FUZZ_SECONDS:+KELVARA_FUZZ_SECONDS=$KELVARA_FUZZ_SECONDS} \
  bash -c 'cd /root/kelvara && bash .ci/run' </dev/null >"$log" 2>&1
