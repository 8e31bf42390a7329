#!/usr/bin/env bash
# kelvara-report -j N against -j 1 and against the floor (a C loop that opens each file, reads
# 4 KiB and closes it, run as one process and as 8), on a folder of 10,000 small sample files:
# from the page cache, and cold, with the page cache dropped before each run (needs root).
# Usage: bench-archive.sh [RUNS_HOT] [RUNS_COLD]
set -euo pipefail
cd "$(dirname "$0")/.."
runs_hot=${1:-20} runs_cold=${2:-8}
bash scripts/build.sh build >/dev/null
bash scripts/ensure-deps.sh hyperfine

# On the disk, not in a tmpfs: a cold run must go to the storage.
work=$(mktemp -d /var/tmp/kelvara-archive.XXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/read-floor" bench/read_floor.c
mkdir "$work/archive"
for i in $(seq -w 1 10000); do build/samples/make-sample-avi "$work/archive/f$i.avi"; done
cp build/cli/kelvara-report "$work/kelvara-report"
report=./kelvara-report
cd "$work"
ls archive | sed 's#^#archive/#' >list

# The floor gets the same list; with 8 processes each takes an eighth of it.
floor1="xargs -a list -n 10000 ./read-floor"
floor8="xargs -a list -n 1250 -P 8 ./read-floor"

summary() {  # FILE.json: mean ± sd and median per command, each over the first one's
  python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
mean0, median0 = results[0]["mean"], results[0]["median"]
for r in results:
    command = r["command"]
    print(f"| `{command}` | {r['mean']*1000:.1f} ± {r['stddev']*1000:.1f} ms | {r['mean']/mean0:.2f}× "
          f"| {r['median']*1000:.1f} ms | {r['median']/median0:.2f}× |")
PY
}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

echo "== from the page cache ($runs_hot runs each) =="
cat list | xargs cat >/dev/null  # into the cache
hyperfine -N --warmup 3 --runs "$runs_hot" --export-json hot.json \
  "$report -j 1 --json-lines --files-from=list" \
  "$report -j 2 --json-lines --files-from=list" \
  "$report -j 1 --files-from=list" \
  "$report -j 2 --files-from=list" >/dev/null
hyperfine --warmup 3 --runs "$runs_hot" --export-json hot-floor.json \
  "$floor1" "$floor8" >/dev/null
summary hot.json
summary hot-floor.json

if [ "$(id -u)" -ne 0 ] || ! [ -w /proc/sys/vm/drop_caches ]; then
  echo "== cold: skipped (dropping the page cache needs root) =="
  exit 0
fi
echo "== cold, the page cache dropped before each run ($runs_cold runs each) =="
drop='sync; echo 3 > /proc/sys/vm/drop_caches'
hyperfine --prepare "$drop" --runs "$runs_cold" --export-json cold.json \
  "$report -j 1 --json-lines --files-from=list" \
  "$report -j 8 --json-lines --files-from=list" \
  "$report -j 16 --json-lines --files-from=list" \
  "$floor1" \
  "$floor8" >/dev/null
summary cold.json
