#!/usr/bin/env bash
# Brings the translations up to date with the texts in the code: the window's
# (translations/kelvara_*.ts, Qt's lupdate) and the desktop entry's and AppStream metadata's
# (po/*.po, gettext). New texts come in unfinished (fuzzy or empty in po/), texts no longer in the
# code go. Then translate the unfinished ones (Qt Linguist or any .po editor, or by hand) and
# build: CMake compiles both. An unfinished text shows in English.
#
#   scripts/update-translations.sh           update the .ts files and list what is unfinished
#   scripts/update-translations.sh --check   change nothing; fail if any text lacks a translation
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)
# The window's sources, and the core's texts that it shows (marked KELVARA_TEXT).
sources=(app platform-qt report inspection facts decoders)
options=(-silent -locations none -no-obsolete -extensions cpp,h -I .
  -tr-function-alias QT_TRANSLATE_NOOP+=KELVARA_TEXT)
check=false
[ "${1:-}" = --check ] && check=true

ts_files=(translations/kelvara_*.ts)
scratch_pot=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$scratch_pot"' EXIT
if $check; then
  for ts in "${ts_files[@]}"; do cp "$ts" "$scratch/"; done
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "$scratch"/kelvara_*.ts
  ts_files=("$scratch"/kelvara_*.ts)
else
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "${ts_files[@]}"
fi

# The desktop entry and the AppStream metadata, through gettext.
po_dir=po
if $check; then
  cp -r po "$scratch/po"
  po_dir=$scratch/po
fi
# The files of po/POTFILES.in: desktop entries, and AppStream metadata with AppStream's rules.
pots=()
while read -r file; do
  case $file in
    '' | '#'*) continue ;;
    *.desktop.in) language=(-L Desktop) ;;
    *.metainfo.xml.in) language=(--its=/usr/share/gettext/its/metainfo.its) ;;
    *) echo "update-translations: no rule for $file" >&2; exit 2 ;;
  esac
  pots+=("$scratch_pot/${#pots[@]}.pot")
  xgettext --from-code=UTF-8 --add-location=file --omit-header "${language[@]}" -o "${pots[-1]}" "$file"
done <po/POTFILES.in
msgcat --add-location=file -o "$po_dir/kelvara.pot" "${pots[@]}"
status=0
while read -r language; do
  [ -n "$language" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po_dir/$language.po" "$po_dir/kelvara.pot"
  # Untranslated and fuzzy texts, which msgfmt leaves out.
  statistics=$(LC_ALL=C msgfmt --statistics -o /dev/null "$po_dir/$language.po" 2>&1)
  unfinished=$(sed -n 's/.* \([0-9][0-9]*\) \(fuzzy\|untranslated\).*/\1/p' <<<"${statistics//,/$'\n'}" |
    awk '{ n += $1 } END { print n + 0 }')
  echo "po/$language.po: $unfinished unfinished"
  if [ "$unfinished" -gt 0 ]; then
    status=1
    { msgattrib --untranslated --no-obsolete "$po_dir/$language.po"; msgattrib --only-fuzzy --no-obsolete "$po_dir/$language.po"; } |
      grep -A3 '^msgid' | grep -v '^msgstr\|^--\|^#\|^msgid ""$\|^"[A-Za-z-]*: .*\\n"$' | sed 's/^/  /'
  fi
done <po/LINGUAS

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
