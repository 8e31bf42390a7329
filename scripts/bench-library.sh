#!/usr/bin/env bash
# The C API over 10,000 small files in one process (inspected with their facts; and with each
# JSON object laid out as well) against kelvara-report --json-lines over the same list, from a
# warm cache. Usage: scripts/bench-library.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
count=${2:-10000}
cmake --build "$build" --target library_scan kelvara-report make-sample-avi >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/samples/make-sample-avi" "$scratch/one.avi" >/dev/null
"$build/samples/make-sample-avi" --streams 3 "$scratch/three.avi" >/dev/null
for ((i = 0; i < count; ++i)); do echo "$scratch/f$i.avi"; done > "$scratch/list"
for ((i = 0; i < count; ++i)); do
  if ((i % 2)); then cp "$scratch/one.avi" "$scratch/f$i.avi"; else cp "$scratch/three.avi" "$scratch/f$i.avi"; fi
done
cat "$scratch"/f*.avi >/dev/null  # warm the cache
run_api="$build/bench/library_scan $scratch/list"
run_api_json="$build/bench/library_scan --json $scratch/list"
run_cli="$build/cli/kelvara-report --json-lines --files-from $scratch/list"
# Output goes to /dev/null (hyperfine's default), so both pay for making the JSON, not for a terminal.
hyperfine --warmup 1 --runs 10 -N "$run_api" "$run_api_json" "$run_cli"
