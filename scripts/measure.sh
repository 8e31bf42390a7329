#!/usr/bin/env bash
# Measures kelvara-report against the floor of any inspection (open + read 4 KiB, in C) and
# against ffprobe and mediainfo, on header-only sample files of our own. Needs hyperfine,
# ffmpeg (for ffprobe), mediainfo and strace, which it installs when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
bash scripts/ensure-deps.sh hyperfine ffmpeg mediainfo strace time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/read-floor" bench/read_floor.c

# One small file, one with a 1 GiB sparse movi list, and a batch of 100 files.
build/samples/make-sample-avi "$work/small.avi"
build/samples/make-sample-avi "$work/large.avi"
truncate -s 1G "$work/large.avi"
mkdir "$work/batch"
for i in $(seq 1 100); do build/samples/make-sample-avi --payload $((i * 1000)) "$work/batch/f$i.avi"; done

echo "== one file: kelvara-report against the floor and the peers =="
hyperfine -N --warmup 50 --min-runs 300 --export-markdown "$work/one.md" \
  "$work/read-floor $work/small.avi" \
  "build/cli/kelvara-report $work/small.avi" \
  "ffprobe -v quiet -show_streams $work/small.avi" \
  "mediainfo $work/small.avi"
cat "$work/one.md"

echo "== a batch of 100 files in one run =="
hyperfine --warmup 3 --min-runs 10 --export-markdown "$work/batch.md" \
  "build/cli/kelvara-report $work/batch/*.avi" \
  "for f in $work/batch/*.avi; do ffprobe -v quiet -show_streams \$f; done" \
  "mediainfo $work/batch/*.avi"
cat "$work/batch.md"

echo "== a batch of 10,000 small files in one run: kelvara-report against the floor =="
mkdir "$work/many"
for i in $(seq 1 10000); do build/samples/make-sample-avi --payload $((i % 5000)) "$work/many/f$i.avi"; done
(cd "$work/many" && hyperfine -N --warmup 2 --min-runs 10 --export-markdown "$work/many.md" \
  "$work/read-floor $(echo *.avi)" "$OLDPWD/build/cli/kelvara-report $(echo *.avi)" >/dev/null)
sed -E 's/ f1\.avi .*f9999\.avi//' "$work/many.md"
strace -f -c -o "$work/syscalls.txt" build/cli/kelvara-report "$work"/many/f1*.avi >/dev/null 2>&1 || true
syscalls=$(awk '$NF == "total" {print $4}' "$work/syscalls.txt")
echo "system calls for $(ls "$work"/many/f1*.avi | wc -l) files: $syscalls"

echo "== a folder of 10,000 small files, JSON: kelvara-report -r --json-lines against mediainfo --Output=JSON =="
hyperfine -N --warmup 1 --min-runs 5 --export-markdown "$work/folder.md" \
  "build/cli/kelvara-report -r --json-lines $work/many" "mediainfo --Output=JSON $work/many" >/dev/null
cat "$work/folder.md"
for tool in "build/cli/kelvara-report -r --json-lines" "mediainfo --Output=JSON"; do
  peak=$( { /usr/bin/time -f '%M' $tool "$work/many" >/dev/null; } 2>&1 | tail -n 1)
  printf '%-45s peak memory %s KiB\n' "$tool" "$peak"
done

echo "== bytes read from the file (strace, sum of read and pread64 results) =="
for file in "$work/small.avi" "$work/large.avi"; do
  for tool in "build/cli/kelvara-report" "ffprobe -v quiet -show_streams" "mediainfo"; do
    bytes=$(strace -f -e trace=read,pread64 -e signal=none -P "$file" $tool "$file" 2>&1 >/dev/null \
      | grep -E '^(\[pid +[0-9]+\] )?(read|pread64)\(' | sed -E 's/.*= ([0-9]+)$/\1/' | grep -E '^[0-9]+$' \
      | awk '{s += $1} END {print s + 0}')
    printf '%-40s %-12s %s bytes\n' "$tool" "$(basename "$file")" "$bytes"
  done
done
