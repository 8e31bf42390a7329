#!/usr/bin/env bash
# A scan spread by GNU parallel over chunks of a file list gives, put together, exactly the
# JSON lines of one run over the whole list: newline lists and NUL lists, run locally and
# through --sshlogin with the local machine (':'), which needs no ssh.
# Usage: ParallelTest.sh KELVARA_REPORT MAKE_SAMPLE_AVI
set -euo pipefail
report=$1 make_sample=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "parallel: $*" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (Debian package parallel)"

mkdir -p "$scratch/archive/a b" "$scratch/archive/c"
for i in $(seq 1 120); do
  "$make_sample" --streams $((i % 3 + 1)) "$scratch/archive/a b/clip $i.avi"
done
for i in $(seq 1 30); do printf 'not a video %d' "$i" >"$scratch/archive/c/bad$i.avi"; done
echo missing >"$scratch/archive/c/list-of-nothing.txt"
(cd "$scratch" && find archive -type f | sort) >"$scratch/list"
(cd "$scratch" && find archive -type f -print0) >"$scratch/list0"
cd "$scratch"

# The single run; its status is 2, since some files are not AVI.
single=$("$report" --json-lines --files-from=list 2>/dev/null | sort) || [ $? -eq 2 ] || fail "the single run failed"
[ "$(wc -l <<<"$single")" -eq 151 ] || fail "the single run gave $(wc -l <<<"$single") lines"

check() {
  local name=$1 spread=$2
  [ "$spread" = "$single" ] || fail "$name: the union differs from the single run:
$(diff <(echo "$single") <(echo "$spread") | head -20)"
  echo "parallel: $name: $(wc -l <<<"$spread") lines, the same as one run"
}

# parallel's status counts the chunks whose run failed: here every chunk has non-AVI files or not.
check "newline list, --pipe" \
  "$(parallel --will-cite --pipe -N 25 -j 3 "$report" --json-lines --files-from=- <list 2>/dev/null | sort || true)"
check "NUL list, --pipe --recend" \
  "$(parallel --will-cite --pipe --recend '\0' -N 25 -j 3 "$report" -0 --json-lines --files-from=- <list0 2>/dev/null | sort || true)"
check "newline list, --sshlogin :" \
  "$(parallel --will-cite --sshlogin 2/: --pipe -N 40 "$report" --json-lines -j 2 --files-from=- <list 2>/dev/null | sort || true)"
