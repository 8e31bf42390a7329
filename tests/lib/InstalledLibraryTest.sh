#!/usr/bin/env bash
# libkelvara as a user gets it: installed to a scratch prefix, the C example of docs/c.md built with
# pkg-config alone and a CMake project with find_package(Kelvara); both give kelvara-report's
# answers. Then what the library exports and its SONAME.
# Usage: InstalledLibraryTest.sh BUILD_DIR SOURCE_DIR KELVARA_REPORT MAKE_SAMPLE_AVI
set -euo pipefail
build=$1 source=$2 report=$3 make_sample=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed library: $*" >&2; exit 1; }

prefix=$scratch/prefix
for component in libkelvara1 libkelvara-dev; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
for file in include/kelvara/kelvara.h share/man/man3/kelvara.3; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
pc=$(find "$prefix" -name kelvara.pc)
[ -n "$pc" ] || fail "kelvara.pc is not installed"
libdir=$(dirname "$(dirname "$pc")")
[ -L "$libdir/libkelvara.so" ] && [ -L "$libdir/libkelvara.so.1" ] || fail "the .so links are missing in $libdir"

# The example of docs/c.md, exactly as written there.
awk '/^<!-- example: avi-report.c/ {found = 1; next} found && /^```c$/ {inside = 1; next}
     inside && /^```$/ {exit} inside {print}' "$source/docs/c.md" > "$scratch/avi-report.c"
[ -s "$scratch/avi-report.c" ] || fail "no C example in docs/c.md"
export PKG_CONFIG_PATH=$(dirname "$pc")
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/avi-report" "$scratch/avi-report.c" \
  $(pkg-config --cflags --libs kelvara)

"$make_sample" "$scratch/clip.avi" >/dev/null
printf 'RIFF\4\0\0\0WAVE' > "$scratch/sound.avi"
check() {  # PROGRAM: its output and status against kelvara-report's for the same files
  local got want status want_status
  set +e
  got=$(LD_LIBRARY_PATH=$libdir "$1" "$scratch/clip.avi" "$scratch/sound.avi" 2>"$scratch/err")
  status=$?
  # The streams' lines from kelvara-report's text report of the same file.
  want="$scratch/clip.avi:
$("$report" --color=never "$scratch/clip.avi" | awk -F'\t+' '
    /^  Stream [0-9]+:$/ {number = $0; gsub(/[^0-9]/, "", number)}
    $2 == "Type:" {kind = tolower($3)}
    $2 == "Frame Size:" {size = $3}
    $2 == "Fps:" {fps = $3}
    $2 == "Sampling Rate:" {rate = $3}
    $2 == "Channels:" {channels = $3}
    $2 == "Compression:" && kind == "video" {printf "  %s video %s, %s at %s fps\n", number, $3, size, fps}
    $2 == "Compression:" && kind == "audio" {printf "  %s audio %s, %s, %s channels\n", number, $3, rate, channels}')"
  want_status=2
  set -e
  [ "$got" = "$want" ] || fail "$1 printed:
$got
instead of:
$want"
  [ "$status" = "$want_status" ] || fail "$1 ended with $status"
  grep -qx "$scratch/sound.avi: The file isn't the AVI file!" "$scratch/err" || fail "$1 said: $(cat "$scratch/err")"
}
check "$scratch/avi-report"
# It ran against the installed library, not the build's.
# (ldd's whole output first: grep -q would stop reading early, and under pipefail ldd's SIGPIPE
# would fail the check.)
linked=$(LD_LIBRARY_PATH=$libdir ldd "$scratch/avi-report")
grep -q "$libdir/libkelvara.so.1" <<<"$linked" || fail "not linked to the installed library"

# A CMake project that finds the package.
cmake -S "$source/tests/lib/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE_SOURCE="$scratch/avi-report.c" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
check "$scratch/consumer/avi-report"

# Only the C API leaves the library, and the SONAME follows the ABI.
so=$(readlink -f "$libdir/libkelvara.so")
others=$(nm -D --defined-only "$so" | awk '$2 != "A" && $3 !~ /^kelvara_/ {print $3}')
[ -z "$others" ] || fail "exports more than kelvara_*: $others"
readelf -d "$so" | grep -q 'Library soname: \[libkelvara.so.1\]' || fail "the SONAME is not libkelvara.so.1"
echo "installed library: the example of docs/c.md and a find_package(Kelvara) project give kelvara-report's answers"
