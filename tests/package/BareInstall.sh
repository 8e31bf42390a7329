#!/usr/bin/env bash
# Installs the packages, as a user would with apt and --no-install-recommends, on a copy of a
# bare Debian 12 (scripts/bare-debian.sh makes it): kelvara-report alone must run there with no
# GStreamer, FFmpeg or Qt, and --decoders must say what is missing, first without the decoder
# modules, then with the modules but without the libraries they load; then python3-kelvara,
# installed by name from the packages' own APT repository, runs the Python example of docs/python.md and
# is purged without a trace. The system runs in a network namespace of its own with no
# interface: nothing reaches beyond this machine, and every package comes from the copy's cache.
# /proc is not mounted there, as in many containers, so the programs find their modules without it.
# Usage: BareInstall.sh BUILD_DIR SOURCE_DIR VERSION BARE_ROOT
set -euo pipefail
source "$(dirname "$0")/DocExamples.sh"
build=$1 source=$2 version=$3 bare=$4
fail() { echo "bare install: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "bare install: needs root, skipped"; exit 77; }
[ -f "$bare/.kelvara-bare" ] ||
  fail "no bare Debian 12 at $bare: 'bash scripts/bare-debian.sh $bare $build' makes it (the test command does)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
system=$scratch/root
cp -a "$bare" "$system"
in_system() {
  unshare --net chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
packages() { in_system dpkg-query -W -f='${Package}\n' | sort; }
install_debs() {  # DEB... (paths inside the system)
  in_system apt-get install -y -q --no-install-recommends "$@" >"$scratch/apt" 2>&1 ||
    fail "apt-get install $*: $(tail -5 "$scratch/apt")"
}
(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null 2>&1) || fail "cpack failed"
arch=$(dpkg --print-architecture)
cp "$scratch"/out/*.deb "$system/tmp/"
deb() { echo "/tmp/$1_${version}_$arch.deb"; }
"$build/samples/make-sample-avi" "$system/tmp/clip.avi"
"$build/cli/kelvara-report" "$system/tmp/clip.avi" >"$scratch/report"
"$build/cli/kelvara-report" --json "$system/tmp/clip.avi" >"$scratch/facts.json"

# kelvara-report alone, with no network and no /proc.
before=$(packages)
install_debs "$(deb kelvara-report)"
added=$(comm -13 <(echo "$before") <(packages))
grep -qxF kelvara-report <<<"$added" || fail "kelvara-report was not installed"
! grep -qiE 'gst|libav|libsw|qt|x11|xcb|python|font' <<<"$added" || fail "kelvara-report brought: $added"
found=$(find "$system" -name 'libgstreamer-1.0.so*' -o -name 'libavcodec.so*' -o -name 'libQt6Core.so*')
[ -z "$found" ] || fail "the bare system holds $found"
[ ! -e "$system/proc/self" ] || fail "/proc is mounted in the bare system"
in_system kelvara-report /tmp/clip.avi >"$scratch/bare-report" || fail "kelvara-report failed: $(cat "$scratch/bare-report")"
cmp -s "$scratch/report" "$scratch/bare-report" || fail "the report differs: $(diff "$scratch/report" "$scratch/bare-report")"
echo "bare install: kelvara-report on $(wc -l <<<"$before") packages added $(wc -l <<<"$added"): $(tr '\n' ' ' <<<"$added")"

# check_decoders REASON_START REASON_PART: every stream that needs a decoder is unavailable in
# both families for one reason, PCM needs none, no finding claims a missing decoder, and
# without the decoders the facts equal the build's own.
check_decoders() {
  in_system kelvara-report --decoders --json /tmp/clip.avi >"$scratch/decoders.json" ||
    fail "kelvara-report --decoders failed: $(cat "$scratch/decoders.json")"
  python3 - "$scratch/decoders.json" "$scratch/facts.json" "$1" "$2" <<'PY' || fail "--decoders said: $(cat "$scratch/decoders.json")"
import json, sys
answer, facts = (json.load(open(path)) for path in sys.argv[1:3])
start, part = sys.argv[3:5]
for stream in answer["streams"]:
    decoders = stream.pop("decoders")
    assert decoders["needed"] and not decoders["playable"], decoders
    reason = decoders["gstreamer"]["unavailable"]
    assert reason.startswith(start) and part in reason, reason
    assert decoders["ffmpeg"] == {"unavailable": reason}, decoders
assert answer["findings"] == [], answer["findings"]
for stream in facts["streams"]:
    assert stream.pop("decoders") is None  # every key is there, null without --decoders
answer.pop("path"), facts.pop("path")
assert answer == facts, "the facts changed"
print(reason)
PY
}
module=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kelvara/kelvara-decoders.so
reason=$(check_decoders "the decoder module is not installed: there is no $module" "the package kelvara-decoders")
dpkg-deb -c "$scratch/out/kelvara-decoders_${version}_$arch.deb" >"$scratch/contents"
grep -qF " .$module" "$scratch/contents" ||
  fail "the package kelvara-decoders does not hold $module"
in_system kelvara-report --decoders --details /tmp/clip.avi | grep -qxF "  stream 1 decoders cannot tell: $reason" ||
  fail "--details does not say: $reason"
echo "bare install: without the decoder modules, --decoders says: $reason"

# The modules without the libraries they load: what an install that left them out would give.
dpkg-deb -x "$scratch/out/kelvara-decoders_${version}_$arch.deb" "$system"
reason=$(check_decoders "the decoder module could not be loaded: " "libgst")
grep -qE 'lib[a-z0-9_.-]+\.so[.0-9]*: cannot open shared object file' <<<"$reason" ||
  fail "the reason names no missing library: $reason"
echo "bare install: with the modules but no GStreamer, --decoders says: $reason"

# python3-kelvara by name from the flat APT repository that cpack wrote beside the packages, as
# the README adds it: apt finds libkelvara1 there. Only that source is read again (offline).
mkdir "$system/srv/kelvara"
cp "$scratch"/out/*.deb "$scratch"/out/Packages "$scratch"/out/Packages.gz "$scratch"/out/Release "$system/srv/kelvara/"
echo "deb [trusted=yes] file:/srv/kelvara ./" >"$system/etc/apt/sources.list.d/kelvara.list"
in_system apt-get update -q -o Dir::Etc::sourcelist=sources.list.d/kelvara.list -o Dir::Etc::sourceparts=- \
  -o APT::Get::List-Cleanup=0 >"$scratch/apt" 2>&1 || fail "apt-get update of the repository: $(cat "$scratch/apt")"
before=$(packages)
install_debs python3-kelvara
added=$(comm -13 <(echo "$before") <(packages))
for package in python3-kelvara libkelvara1; do
  grep -qxF "$package" <<<"$added" || fail "apt install python3-kelvara did not install $package: $added"
done
check_python_package "$version" in_system python3
doc_example "$source/docs/python.md" python-example python >"$system/tmp/example.py"
[ -s "$system/tmp/example.py" ] || fail "docs/python.md has no Python example"
in_system python3 -c 'import zipfile; zipfile.ZipFile("/tmp/clips.zip", "w").write("/tmp/clip.avi", "clip.avi")'
in_system sh -c 'cd /tmp && python3 -I example.py' >"$scratch/python" 2>&1 ||
  fail "the Python example of docs/python.md failed: $(cat "$scratch/python")"
[ "$(cat "$scratch/python")" = "$(python_example_expected "$scratch/report" "$version")" ] ||
  fail "the Python example printed: $(cat "$scratch/python")"
echo "bare install: apt install python3-kelvara from the packages' folder added $(tr '\n' ' ' <<<"$added")and the Python example of docs/python.md runs on it"
in_system apt-get purge -y -q python3-kelvara >"$scratch/apt" 2>&1 || fail "apt-get purge python3-kelvara: $(cat "$scratch/apt")"
left=$(python_package_left "$system")
[ -z "$left" ] || fail "the purge of python3-kelvara left: $left"
echo "bare install: the purge of python3-kelvara leaves nothing of it"
echo "bare install: all checks passed"
