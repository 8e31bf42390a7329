#!/usr/bin/env bash
# The whole test suite: unit tests in a normal build, the same tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer (clang), and a short fuzz run in that build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0

run_ctest() {
  local dir=$1 label=$2 log
  log=$(mktemp)
  set +e
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  set -e
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  rm -f "$log"
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    failed=$((failed + 1))
  fi
  echo "$label: $line"
  return "$status"
}

echo "== normal build =="
bash scripts/build.sh build
# The bare Debian 12 the package test installs into: made once, from the Debian mirror, here
# rather than in the test, so that no test reaches beyond this machine. Its failure fails that test.
bash scripts/bare-debian.sh "$PWD/build/bare-debian12" build || echo "bare Debian 12: not made"
# The local S3 store of the S3 tests, from the npm registry; its absence fails those tests.
bash scripts/s3rver.sh build || echo "s3rver: not installed"
status=0
run_ctest build normal || status=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, with the fuzz run =="
CC=clang CXX=clang++ bash scripts/build.sh build-asan \
  -DKELVARA_SANITIZE=ON -DKELVARA_FUZZ=ON -DKELVARA_BENCH=OFF \
  -DKELVARA_FUZZ_SECONDS="${KELVARA_FUZZ_SECONDS:-60}"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
# What GLib, GStreamer, APT and the windowing system keep until the process ends is theirs.
export LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan-system.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
bash scripts/s3rver.sh build-asan || echo "s3rver: not installed"
run_ctest build-asan sanitizers || status=1

echo "tests: $passed passed, $failed failed"
exit "$status"
