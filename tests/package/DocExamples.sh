# Sourced by the package tests that run the documentation's examples as written, and check the
# installed Python module.

# doc_example MARKDOWN NAME LANGUAGE: the LANGUAGE code block that the comment
# `<!-- example: NAME -->` (or `<!-- example: NAME; ... -->`) names, as tests/docs/RunExamples.py reads it.
doc_example() {
  awk -v marker="<!-- example: $2" -v fence="\`\`\`$3" '
    index($0, marker) == 1 && (length($0) == length(marker) + 4 || substr($0, length(marker) + 1, 1) == ";") {found=1; next}
    found && $0 == fence {inside=1; next} inside && /^```$/ {exit} inside' "$1"
}

# python_example_expected REPORT_FILE VERSION: what the Python example prints, in a folder with
# clip.avi (whose text report is in REPORT_FILE) and clips.zip holding it.
python_example_expected() {
  printf 'OK 2 0:03:00\n%s\nOK\nXviD MPEG-4 Codec\nCan'\''t open the AVI file! %s\n%s' "$(cat "$1")" "$2" \
    "[('video', 'XVID', 29.97002997002997, None), ('audio', 85, None, 44100)]
clip.avi OK 180.01316666666668
missing.avi CANT_OPEN None
0x0055"
}

# check_python_package VERSION COMMAND...: the installed python3-kelvara, in the Python that
# COMMAND runs (it reads the script from standard input): byte-compiled by its postinst (checked
# with -B, so this import writes no cache itself) and seen by importlib.metadata.
check_python_package() {
  local version=$1
  shift
  "$@" -I -B - "$version" <<'PY' || fail "python3-kelvara as installed"
import importlib.metadata, importlib.util, os, sys
import kelvara
assert importlib.metadata.version("kelvara") == sys.argv[1], importlib.metadata.version("kelvara")
assert os.path.exists(importlib.util.cache_from_source(kelvara.__file__)), "not byte-compiled"
PY
}

# python_package_left ROOT: what remains in ROOT of python3-kelvara's folders.
python_package_left() {
  find "$1/usr/lib/python3/dist-packages" -maxdepth 1 \( -name kelvara -o -name 'kelvara-*.dist-info' \)
  find "$1/usr/share/doc" -maxdepth 1 -name python3-kelvara
}
