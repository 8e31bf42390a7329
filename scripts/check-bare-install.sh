#!/usr/bin/env bash
# Installs the packages of build-package/ (make package) on a bare Debian 12 made by debootstrap
# (minbase) from the mirror of apt's own sources: kelvara-report alone, which must bring no Qt,
# GStreamer or FFmpeg library, then python3-kelvara, running the README's Python example.
# It reaches the Debian mirror, so it is a manual check, not one of the tests. Needs root.
# Usage: scripts/check-bare-install.sh [DEB_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
debs=$(realpath "${1:-build-package}")
fail() { echo "bare install: $*" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
root=$(mktemp -d)
cleanup() { umount "$root/proc" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
debootstrap --variant=minbase bookworm "$root" "${mirror:-http://deb.debian.org/debian}" >"$root.log" 2>&1 ||
  fail "debootstrap: $(tail -5 "$root.log")"
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive "$@"; }
packages() { in_root dpkg-query -W -f='${Package}\n' | sort; }
cp "$debs"/*.deb "$root/tmp/"
in_root apt-get update -q >/dev/null

before=$(packages)
in_root sh -c 'apt-get install -y -q --no-install-recommends /tmp/kelvara-report_*.deb' >/dev/null
added=$(comm -13 <(echo "$before") <(packages))
echo "bare install: kelvara-report on $(wc -l <<<"$before") packages added: $(tr '\n' ' ' <<<"$added")"
! grep -qiE 'qt|gst|libav|libx11|fonts' <<<"$added" || fail "kelvara-report brought: $added"
build/samples/make-sample-avi "$root/tmp/clip.avi" || fail "build/samples/make-sample-avi is needed: make build"
in_root kelvara-report /tmp/clip.avi >/dev/null || fail "kelvara-report does not run"

in_root sh -c 'apt-get install -y -q --no-install-recommends /tmp/libkelvara1_*.deb /tmp/python3-kelvara_*.deb' >/dev/null
awk '/<!-- python-example/ {f=1; next} f && /^```python$/ {i=1; next} i && /^```$/ {exit} i' README.md >"$root/tmp/example.py"
in_root sh -c 'cd /tmp && python3 -c "import zipfile; zipfile.ZipFile(\"clips.zip\", \"w\").write(\"clip.avi\")" && python3 -I example.py' |
  head -1 | grep -qx "OK 2 0:03:00" || fail "the Python example does not run"
echo "bare install: no Qt came with kelvara-report; the Python example runs on python3-kelvara"
