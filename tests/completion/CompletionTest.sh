#!/usr/bin/env bash
# Runs kelvara-report's bash completion on typed command lines and checks what it offers.
# Usage: CompletionTest.sh COMPLETION_FILE [KELVARA_REPORT]
set -uo pipefail
source "$1"
report=${2:+$(realpath "$2")}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && mkdir sub && touch a.avi b.AVI c.txt list p.toml 'sub/my video.avi' 'sub/my notes.txt'
failures=0

# complete LINE: what the function offers for LINE, one candidate a line, sorted.
complete_line() {
    local line=$1
    COMP_LINE=$line COMP_POINT=${#line}
    # Words as readline gives them: '=' is a word of its own.
    read -ra COMP_WORDS <<<"$(sed -E 's/=/ = /g' <<<"$line")"
    [[ $line == *' ' || $line == *= ]] && COMP_WORDS+=("")
    [[ $line == *= ]] && { unset 'COMP_WORDS[${#COMP_WORDS[@]}-1]'; }
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kelvara_report 2>/dev/null
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local got
    got=$(complete_line "$1" | paste -sd' ')
    if [ "$got" != "$2" ]; then
        echo "completion of '$1': got '$got', expected '$2'" >&2
        failures=$((failures + 1))
    fi
}

expect 'kelvara-report --js' '--json --json-lines'
expect 'kelvara-report --pro' '--progress'
expect 'kelvara-report --color=' 'always auto never'
expect 'kelvara-report --color=n' 'never'
expect 'kelvara-report -j ' "$(printf '%s\n' 1 2 4 8 16 "$(nproc)" | sort -u | sort | paste -sd' ')"
expect 'kelvara-report -rj ' "$(printf '%s\n' 1 2 4 8 16 "$(nproc)" | sort -u | sort | paste -sd' ')"
expect 'kelvara-report --jobs=1' '1 16'
expect 'kelvara-report --files-from=l' 'list'
expect 'kelvara-report --files-from ' "- a.avi b.AVI c.txt list p.toml sub"
expect 'kelvara-report ' 'a.avi b.AVI sub'
expect 'kelvara-report -r s' 'sub'
expect 'kelvara-report --ti' '--timeout='
expect 'kelvara-report --con' '--connect-timeout='
expect 'kelvara-report --timeout=' ''
expect 'kelvara-report --connect-timeout ' ''
expect 'kelvara-report --pol' '--policy='
expect 'kelvara-report --policy ' 'p.toml sub'
expect 'kelvara-report --policy=p' 'p.toml'
expect 'kelvara-report --fie' '--fields='
expect 'kelvara-report --csv --fields=path,code,stream' 'path,code,streamCount path,code,streamSeconds'
expect 'kelvara-report --json-lines --fields streams.b' 'streams.bitRate streams.bitmapHeader'

# The names --fields offers are the ones the program takes, for each form.
if [ -n "$report" ]; then
    for form in --csv --json-lines; do
        valid=$("$report" "$form" --fields=- a.avi 2>&1 | sed -n 's/.*valid fields are: //p' | tr ' ' '\n' | sort | paste -sd' ')
        [ -n "$valid" ] || { echo "no valid fields from $report $form" >&2; failures=$((failures + 1)); }
        expect "kelvara-report $form --fields=" "$valid"
    done
fi

# A name with a space is one candidate, not two.
got=$(complete_line 'kelvara-report sub/my')
if [ "$got" != 'sub/my video.avi' ]; then
    echo "completion of 'kelvara-report sub/my': got $(printf '[%s]' "$got"), expected one candidate 'sub/my video.avi'" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures completion checks failed" >&2
    exit 1
fi
echo "completion: all checks passed"
