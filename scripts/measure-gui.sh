#!/usr/bin/env bash
# The desktop program's figures: writing a report into the dialog's view against the in-memory
# document (Google Benchmark), and the cold start to a shown window on Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
runs=${1:-20}


echo "== cold start to a mapped, painted window on Xvfb ($runs runs, a fresh server for each) =="
unset QT_QPA_PLATFORM
for run in $(seq 1 "$runs"); do
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    # -noreset: a server that resets when its last client leaves turns away whoever connects
    # meanwhile. The server may still be coming up when this starts.
    for _ in $(seq 1 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    start=$(date +%s%N)
    build/app/kelvara 2>/dev/null &
    pid=$!
    # Qt paints on the first expose, right after the map; wait until the window is viewable.
    until window=$(xdotool search --onlyvisible --name "^Kelvara\$" 2>/dev/null | head -n 1) && [ -n "$window" ] &&
          xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; do
      [ $(( $(date +%s%N) - start )) -lt 10000000000 ] || { echo "no window after 10 s" >&2; exit 1; }
      sleep 0.005
    done
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
    kill "$pid"; wait "$pid" 2>/dev/null || true
  '
done | sort -n | awk '{a[NR]=$1; s+=$1} END {printf "min %d ms, median %d ms, max %d ms, mean %.1f ms\n", a[1], a[int((NR+1)/2)], a[NR], s/NR}'

echo "== writing one report: in-memory document against the dialog's view =="
build/bench/kelvara_view_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
