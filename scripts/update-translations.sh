#!/usr/bin/env bash
# Brings the window's translations (translations/kelvara_*.ts) up to date with the texts in the
# code, with Qt's lupdate: new texts come in marked unfinished, texts no longer in the code go.
# Then translate the unfinished ones (Qt Linguist, or by hand in the .ts files) and build:
# CMake compiles the .ts files to .qm. Only finished translations are compiled; an unfinished
# text shows in English.
#
#   scripts/update-translations.sh           update the .ts files and list what is unfinished
#   scripts/update-translations.sh --check   change nothing; fail if any text lacks a translation
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)
# The window's sources, and the core's texts that it shows (marked KELVARA_TEXT).
sources=(app platform-qt report inspection facts)
options=(-silent -locations none -no-obsolete -extensions cpp,h -I .
  -tr-function-alias QT_TRANSLATE_NOOP+=KELVARA_TEXT)
check=false
[ "${1:-}" = --check ] && check=true

ts_files=(translations/kelvara_*.ts)
if $check; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for ts in "${ts_files[@]}"; do cp "$ts" "$scratch/"; done
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "$scratch"/kelvara_*.ts
  ts_files=("$scratch"/kelvara_*.ts)
else
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "${ts_files[@]}"
fi

status=0
for ts in "${ts_files[@]}"; do
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  echo "$(basename "$ts"): $unfinished unfinished"
  if [ "$unfinished" -gt 0 ]; then
    status=1
    # The English of each unfinished text, for the translator.
    /usr/bin/python3 - "$ts" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        if message.find("translation").get("type") == "unfinished":
            print("  [%s] %r" % (context.findtext("name"), message.findtext("source")))
PY
  fi
done
exit $status
