#!/usr/bin/env bash
# Installs into a scratch root and uninstalls again: everything lands under the prefix, and
# the uninstall leaves no file behind. Usage: InstallUninstall.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

DESTDIR="$scratch" cmake --install "$build" --prefix /opt/kelvara-test >/dev/null
outside=$(find "$scratch" -mindepth 1 -not -path "$scratch/opt" -not -path "$scratch/opt/kelvara-test" \
  -not -path "$scratch/opt/kelvara-test/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
for file in bin/kelvara bin/kelvara-report share/man/man1/kelvara.1.gz \
    share/bash-completion/completions/kelvara-report; do
  [ -f "$scratch/opt/kelvara-test/$file" ] || fail "$file is not installed"
done
installed=$(find "$scratch" -type f | wc -l)

DESTDIR="$scratch" cmake --build "$build" --target uninstall >/dev/null
left=$(find "$scratch" -type f)
[ -z "$left" ] || fail "left behind after uninstall: $left"
[ ! -e "$scratch/opt/kelvara-test/share/doc/kelvara" ] || fail "left the documentation folder behind"
echo "install: $installed files installed under the prefix, none left after uninstall"
