#!/usr/bin/env bash
# The module outside Debian's Python package: libkelvara1 and libkelvara-dev installed into a
# scratch prefix, then `pip install --no-build-isolation` of python/ in a venv (offline: Debian's
# setuptools and wheel through --system-site-packages) builds the extension against that
# library, found with pkg-config. The venv's module must report a sample as kelvara-report does,
# load the prefix's library, and show in importlib.metadata and pip list. Without a kelvara.pc
# the build must stop with a message that says what to install.
# Usage: PipInstall.sh BUILD_DIR SOURCE_DIR VERSION PYTHON
set -euo pipefail
build=$1 source=$2 version=$3 python=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "pip install: $*" >&2; exit 1; }

prefix=$scratch/prefix
for component in libkelvara1 libkelvara-dev; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
pc=$(find "$prefix" -name kelvara.pc -printf '%h\n')
libdir=$(find "$prefix" -name 'libkelvara.so.1' -printf '%h\n')
[ -n "$pc" ] && [ -n "$libdir" ] || fail "the prefix lacks kelvara.pc or libkelvara.so.1: $(find "$prefix" -type f)"
# pip builds in the folder it is given: a copy keeps the source tree clean.
cp -r "$source/python" "$scratch/src"
"$python" -m venv --system-site-packages "$scratch/venv"
pip=("$scratch/venv/bin/python" -m pip --disable-pip-version-check --no-input)

# No kelvara.pc anywhere pkg-config looks: the build stops and says why.
mkdir "$scratch/no-pc"
! PKG_CONFIG_LIBDIR=$scratch/no-pc PKG_CONFIG_PATH= "${pip[@]}" install --no-index --no-build-isolation \
  "$scratch/src" >"$scratch/pip" 2>&1 || fail "pip built the module without a kelvara.pc"
grep -qF "pkg-config finds no libkelvara: install libkelvara-dev, or set PKG_CONFIG_PATH" "$scratch/pip" ||
  fail "without kelvara.pc pip said: $(tail -15 "$scratch/pip")"

PKG_CONFIG_PATH=$pc "${pip[@]}" install --no-index --no-build-isolation "$scratch/src" >"$scratch/pip" 2>&1 ||
  fail "pip install failed: $(tail -20 "$scratch/pip")"
"$build/samples/make-sample-avi" "$scratch/clip.avi"
"$build/cli/kelvara-report" --json "$scratch/clip.avi" >"$scratch/facts.json"
cd "$scratch"  # not the source folder, whose python/ would be importable
LD_LIBRARY_PATH=$libdir "$scratch/venv/bin/python" - "$scratch" "$libdir" "$version" <<'PY' ||
import importlib.metadata, json, os, sys
import kelvara
scratch, libdir, version = sys.argv[1:]
assert kelvara.__file__.startswith(f"{scratch}/venv/lib/"), kelvara.__file__
assert importlib.metadata.version("kelvara") == version, importlib.metadata.version("kelvara")
for typing in ("__init__.pyi", "py.typed"):
    assert os.path.isfile(os.path.join(os.path.dirname(kelvara.__file__), typing)), typing
r = kelvara.inspect(f"{scratch}/clip.avi")
with open(f"{scratch}/facts.json") as expected:
    assert r.facts == json.load(expected), r.facts
with open("/proc/self/maps") as maps:
    loaded = {os.path.realpath(line.split()[-1]) for line in maps if "libkelvara.so" in line}
assert loaded == {os.path.realpath(f"{libdir}/libkelvara.so.1")}, loaded
print(r.outcome.name, r.facts["streamCount"], kelvara.__version__)
PY
  fail "the venv's module failed"
listed=$("${pip[@]}" list 2>/dev/null | awk '$1 == "kelvara" {print $2}')
[ "$listed" = "$version" ] || fail "pip list shows kelvara as: ${listed:-nothing}"
echo "pip install: the module built in a venv against libkelvara in a scratch prefix, version $listed"
