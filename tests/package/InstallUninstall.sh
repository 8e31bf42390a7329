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
module=$(find "$scratch/opt/kelvara-test" -path '*/kelvara/kelvara-web.so')
[ -n "$module" ] || fail "the web module is not installed"
# The installed program finds its module wherever the prefix is: the module's own check of the
# address answers, not a missing module.
web_error=$("$scratch/opt/kelvara-test/bin/kelvara-report" http:///a.avi 2>&1 >/dev/null || true)
[ "$web_error" = "kelvara-report: http:///a.avi: the address names no host: Can't open the AVI file!" ] ||
  fail "the installed kelvara-report with a web address says: $web_error"
# And its decoder module: the answer names a decoder, not a module that could not be loaded.
[ -n "$(find "$scratch/opt/kelvara-test" -path '*/kelvara/kelvara-decoders.so')" ] || fail "the decoder module is not installed"
samples=$(mktemp -d)
"$build/samples/make-sample-avi" "$samples/a.avi" >/dev/null
decoders=$("$scratch/opt/kelvara-test/bin/kelvara-report" --details --decoders "$samples/a.avi" | grep ' decoders ' || true)
rm -rf "$samples"
grep -q "stream 1 decoders .*FFmpeg mpeg4" <<<"$decoders" ||
  fail "the installed kelvara-report with --decoders says: $decoders"
installed=$(find "$scratch" -type f | wc -l)

DESTDIR="$scratch" cmake --build "$build" --target uninstall >/dev/null
left=$(find "$scratch" -type f)
[ -z "$left" ] || fail "left behind after uninstall: $left"
[ ! -e "$scratch/opt/kelvara-test/share/doc/kelvara" ] || fail "left the documentation folder behind"
[ ! -e "$(dirname "$module")" ] || fail "left the web module's folder behind"
echo "install: $installed files installed under the prefix, none left after uninstall"
