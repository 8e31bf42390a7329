#!/usr/bin/env bash
# scripts/package.sh installs what building the package needs, not the test stack. Run in a
# copy of the scripts, with ensure-deps.sh, cmake and cpack standing in, it must ask for
# exactly the packages of debian-build-packages.txt (each of them in the full list as well)
# and build without the tests.
# Usage: PackageDepsTest.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package deps: $*" >&2; exit 1; }

mkdir -p "$scratch/tree/scripts" "$scratch/stubs"
cp "$source_dir"/scripts/*.sh "$source_dir"/scripts/debian-*.txt "$scratch/tree/scripts/"
printf '#!/bin/bash\nprintf "%%s\\n" "$@" >>"%s/asked"\n' "$scratch" >"$scratch/tree/scripts/ensure-deps.sh"
printf '#!/bin/bash\necho "cmake $*" >>"%s/calls"\nprevious=\nfor a; do [ "$previous" = -B ] && mkdir -p "$a"; previous=$a; done\nexit 0\n' \
  "$scratch" >"$scratch/stubs/cmake"
printf '#!/bin/bash\necho "cpack $*" >>"%s/calls"\ntouch kelvara_0_all.deb\n' "$scratch" >"$scratch/stubs/cpack"
chmod +x "$scratch/stubs"/*
PATH="$scratch/stubs:$PATH" bash "$scratch/tree/scripts/package.sh" >"$scratch/out" 2>&1 ||
  fail "package.sh failed: $(cat "$scratch/out")"

build_list=$(sort -u "$source_dir/scripts/debian-build-packages.txt")
[ "$(sort -u "$scratch/asked")" = "$build_list" ] ||
  fail "package.sh asked for: $(sort -u "$scratch/asked" | tr '\n' ' '), not: $(tr '\n' ' ' <<<"$build_list")"
for package in $build_list; do
  grep -qxF "$package" "$source_dir/scripts/debian-packages.txt" || fail "$package is missing from debian-packages.txt"
done
for test_only in libgtest-dev xvfb nginx-light lintian xdotool; do
  grep -qxF "$test_only" <<<"$build_list" && fail "the package build asks for $test_only, which only the tests need"
done
grep -q -- "-DBUILD_TESTING=OFF" "$scratch/calls" || fail "the package is built with its tests: $(cat "$scratch/calls")"
echo "package deps: package.sh asks for the $(wc -l <<<"$build_list") packages of the build, and builds no tests"
