#!/usr/bin/env bash
# Installs the packages into this machine as a user would, one after another, and takes them
# away again at the end: kelvara-report alone (it must run without any Qt library loaded),
# libkelvara-dev (the C example of docs/c.md builds with pkg-config and runs), python3-kelvara (the
# Python example of docs/python.md runs in Debian's Python, isolated from the build tree).
# Usage: InstallPackages.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/DocExamples.sh"
build=$1 source=$2 version=$3
fail() { echo "install packages: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "install packages: needs root, skipped"; exit 77; }
ours="kelvara-report libkelvara1 libkelvara-dev python3-kelvara"
for package in $ours kelvara; do
  ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed ||
    { echo "install packages: $package is installed already; skipped rather than replace it"; exit 77; }
done
scratch=$(mktemp -d)
installed=
cleanup() {
  [ -z "$installed" ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -q $installed >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
install_debs() {  # DEB...
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" >"$scratch/apt" 2>&1 ||
    fail "apt-get install $*: $(cat "$scratch/apt")"
}
(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null 2>&1) || fail "cpack failed"
deb() { echo "$scratch/out/$1_${version}_$(dpkg --print-architecture).deb"; }
"$build/samples/make-sample-avi" "$scratch/clip.avi"

# kelvara-report alone.
before=$(dpkg-query -W -f='${Package}\n' | sort)
installed="kelvara-report"
install_debs "$(deb kelvara-report)"
added=$(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort))
grep -qxF kelvara-report <<<"$added" || fail "kelvara-report was not installed"
! grep -qE '^(libqt|qt6|libgst|libav)' <<<"$added" || fail "installing kelvara-report added: $added"
LD_DEBUG=libs /usr/bin/kelvara-report "$scratch/clip.avi" >"$scratch/report" 2>"$scratch/loads" ||
  fail "the installed kelvara-report failed: $(cat "$scratch/report")"
! grep -qiE 'libQt|libgst|libav' "$scratch/loads" || fail "kelvara-report loaded: $(grep -iE 'libQt|libgst|libav' "$scratch/loads" | head -3)"
for package in $(dpkg-query -W -f='${Depends}' kelvara-report | tr ',' '\n' | awk '{print $1}'); do
  ! grep -qE '^(libqt|qt6|libgst|libav)' <<<"$package" || fail "kelvara-report depends on $package"
done
echo "install packages: kelvara-report alone added: $(tr '\n' ' ' <<<"$added")and loads no Qt library"

# libkelvara-dev and the C example of docs/c.md, built with pkg-config only.
installed="$installed libkelvara1 libkelvara-dev"
install_debs "$(deb libkelvara1)" "$(deb libkelvara-dev)"
doc_example "$source/docs/c.md" avi-report.c c >"$scratch/avi-report.c"
[ -s "$scratch/avi-report.c" ] || fail "docs/c.md has no C example"
(cd "$scratch" && cc -Wall -Wextra -o avi-report avi-report.c $(pkg-config --cflags --libs kelvara)) ||
  fail "the C example of docs/c.md does not build against the installed package"
ldd "$scratch/avi-report" | grep -qE "=> (/usr)?/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libkelvara\.so\.1 " ||
  fail "the example does not load the installed library: $(ldd "$scratch/avi-report")"
"$scratch/avi-report" "$scratch/clip.avi" >"$scratch/example" || fail "the C example failed"
grep -qxF "  1 video XviD MPEG-4 Codec, 640x480 at 29.970 fps" "$scratch/example" ||
  fail "the C example printed: $(cat "$scratch/example")"
echo "install packages: the C example of docs/c.md builds with pkg-config and reports the sample"

# python3-kelvara and the Python example of docs/python.md, in Debian's Python with nothing of the build.
installed="$installed python3-kelvara"
install_debs "$(deb python3-kelvara)"
check_python_package "$version" /usr/bin/python3
listed=$(/usr/bin/python3 -I -m pip list 2>/dev/null | awk '$1 == "kelvara" {print $2}')
[ "$listed" = "$version" ] || fail "pip list shows kelvara as: ${listed:-nothing}"
doc_example "$source/docs/python.md" python-example python >"$scratch/example.py"
[ -s "$scratch/example.py" ] || fail "docs/python.md has no Python example"
(cd "$scratch" && /usr/bin/python3 -c 'import zipfile; zipfile.ZipFile("clips.zip", "w").write("clip.avi")')
(cd "$scratch" && env -u PYTHONPATH /usr/bin/python3 -I example.py >"$scratch/python" 2>&1) ||
  fail "the Python example of docs/python.md failed: $(cat "$scratch/python")"
[ "$(cat "$scratch/python")" = "$(python_example_expected "$scratch/report" "$version")" ] || fail "the Python example printed: $(cat "$scratch/python")"
/usr/bin/python3 -I -c 'import kelvara; print(kelvara.__file__)' | grep -q '^/usr/lib/python3/dist-packages/kelvara/' ||
  fail "Python imports kelvara from elsewhere"
echo "install packages: the Python example of docs/python.md runs on the installed module"
# The purge leaves nothing of the module, though Python ran it as root.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q python3-kelvara >"$scratch/apt" 2>&1 ||
  fail "apt-get purge python3-kelvara: $(cat "$scratch/apt")"
installed=${installed% python3-kelvara}
left=$(python_package_left /)
[ -z "$left" ] || fail "the purge of python3-kelvara left: $left"
echo "install packages: python3-kelvara is byte-compiled, seen by pip and importlib.metadata, and purged without a trace"
echo "install packages: all checks passed"
