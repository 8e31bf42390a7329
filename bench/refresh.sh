#!/usr/bin/env bash
# Runs the project's measurements and writes what they print into docs/benchmarks.md, under
# "Latest run", each with its date, the commit, the command and the machine, so that no figure
# on that page lacks them. Takes long (the whole set: an hour or more on two cores); some parts
# need root (dropping the page cache), hyperfine, ffmpeg, mediainfo or nginx, which the
# measurement scripts install or skip.
# Usage: bench/refresh.sh [BUILD_DIR] [NAME...]   (default: build, every measurement)
#   NAME is one of: inspection cli gui folder library archive python dask s3-memory web s3-speed
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
shift || true
page=docs/benchmarks.md
all=(inspection cli gui folder library archive python dask s3-memory web s3-speed)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${all[@]}")

command_of() {
  case $1 in
    inspection) echo "bash scripts/bench.sh" ;;
    cli) echo "bash scripts/measure.sh" ;;
    gui) echo "bash scripts/measure-gui.sh" ;;
    folder) echo "QT_QPA_PLATFORM=offscreen $build/bench/kelvara_folder_bench $build/cli/kelvara-report 10000 5" ;;
    library) echo "bash scripts/bench-library.sh $build 10000" ;;
    archive) echo "bash scripts/bench-archive.sh 30 8" ;;
    python) echo "PYTHONPATH=$build/python /usr/bin/python3 bench/python_speed.py 10000 300" ;;
    dask) echo "PYTHONPATH=$build/python /usr/bin/python3 bench/dask_tasks.py 5000" ;;
    s3-memory) echo "/usr/bin/python3 bench/s3_memory.py $build/cli/kelvara-report $build/sample.avi 20000 32" ;;
    web) echo "$build/cli/kelvara_cli_tests --gtest_filter='RemoteCliTest.*'" ;;
    s3-speed) echo "KELVARA_SPEED_TESTS=1 $build/cli/kelvara_cli_tests --gtest_filter='S3CliTest.Speed*'" ;;
    *) return 1 ;;
  esac
}

for name in "${names[@]}"; do
  command_of "$name" >/dev/null || { echo "unknown measurement: $name (one of: ${all[*]})" >&2; exit 64; }
done
[ -x "$build/cli/kelvara-report" ] || { echo "build $build first (bash scripts/build.sh $build)" >&2; exit 1; }
[ -f "$build/sample.avi" ] || "$build/samples/make-sample-avi" "$build/sample.avi" >/dev/null

commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- . ':!docs/benchmarks.md' || commit="$commit with uncommitted changes"
machine="$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, \
$(free -g | awk '/^Mem:/ {print $2}') GiB, $(. /etc/os-release && echo "$PRETTY_NAME"), $(uname -r)"

out=$(mktemp)
trap 'rm -f "$out" "$out".*' EXIT
for name in "${names[@]}"; do
  command=$(command_of "$name")
  {
    echo "### $name"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit, on $machine, load average" \
      "$(cut -d' ' -f1-3 /proc/loadavg) at the start: \`$command\`"
    echo
    echo '```text'
    bash -c "$command" >"$out.log" 2>&1
    status=$?
    # Only what the measurement prints as its result: not a build's progress lines, apt's, nor a
    # test runner's own (the tests print their figures as "[ figures  ] ..." or plain lines).
    grep -v -E '^QStandardPaths: |^This plugin does not support |^\[[0-9]+/[0-9]+\] |^ninja: |^-- |^\[ *(RUN|OK|-+|=+|PASSED) *\]|^Running main\(\)|^Note: Google Test filter' \
      "$out.log" | grep -v -E '^$|^\(Reading database|^N: |^Selecting previously|^Preparing to unpack|^Unpacking |^Setting up |^Processing triggers|^Installing missing Debian packages' |
      tail -n 200
    [ $status -eq 0 ] || echo "(the command ended with status $status)"
    echo '```'
  } >"$out.$name"
  echo "measured: $name" >&2
done

# Each measurement run replaces its own subsection between the markers; the others stay, in the
# order of the list above.
/usr/bin/python3 - "$page" "$out" "${all[@]}" <<'PY'
import pathlib, re, sys
page, out, order = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
text = page.read_text()
begin, end = "<!-- refresh: begin -->\n", "<!-- refresh: end -->\n"
if begin not in text or end not in text:
    sys.exit(f"{page} has no '<!-- refresh: begin -->' ... '<!-- refresh: end -->'")
head, rest = text.split(begin, 1)
section, tail = rest.split(end, 1)
parts = {m.group(1): m.group(0) for m in re.finditer(r"^### (\S+)\n.*?(?=^### |\Z)", section, re.S | re.M)}
for name in order:
    fresh = pathlib.Path(f"{out}.{name}")
    if fresh.exists():
        parts[name] = fresh.read_text() + "\n"
body = "\n".join(parts[name].rstrip("\n") + "\n" for name in order if name in parts) or "Not run yet.\n"
page.write_text(head + begin + body.rstrip("\n") + "\n" + end + tail)
PY
echo "wrote the run into $page"
