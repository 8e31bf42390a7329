#!/usr/bin/env bash
# Builds the Debian packages and checks what a user gets from them: the file lists, the
# dependencies (kelvara-report's without Qt), the validators of the desktop entry, the metadata
# and the manual pages, lintian for each package, and the unpacked kelvara-report at work.
# Usage: CheckPackage.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null 2>&1) || fail "cpack failed"
deb_of() { ls "$scratch"/out/"$1"_"$version"_*.deb 2>/dev/null || fail "no package $1: $(ls "$scratch/out")"; }
desktop_deb=$(deb_of kelvara) report_deb=$(deb_of kelvara-report)
debs=$(ls "$scratch"/out/*.deb)
echo "package: $(cd "$scratch/out" && echo *.deb)"

has_files() {  # DEB PATH...
  local deb=$1 listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  shift
  for path; do grep -qxF "$path" <<<"$listing" || fail "$(basename "$deb") lacks $path"; done
}
for deb in $debs; do
  name=$(dpkg-deb -f "$deb" Package)
  has_files "$deb" "./usr/share/doc/$name/copyright" "./usr/share/doc/$name/changelog.gz"
  outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr/.*)?$' || true)
  [ -z "$outside" ] || fail "$name has files outside /usr: $outside"
done
has_files "$desktop_deb" ./usr/bin/kelvara \
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
  "./usr/share/icons/hicolor/16x16/apps/$app_id.png" "./usr/share/icons/hicolor/32x32/apps/$app_id.png" \
  "./usr/share/icons/hicolor/48x48/apps/$app_id.png" ./usr/share/man/man1/kelvara.1.gz \
  ./usr/share/kelvara/translations/kelvara_de.qm ./usr/share/kelvara/translations/kelvara_fr.qm
has_files "$report_deb" ./usr/bin/kelvara-report ./usr/share/man/man1/kelvara-report.1.gz \
  ./usr/share/bash-completion/completions/kelvara-report ./usr/share/kelvara/policies/preservation.toml \
  ./usr/share/kelvara/policies/access-h264-aac.toml ./usr/share/kelvara/policies/legacy-capture.toml
# Each program in one package only.
# (Listings go into variables first: grep -q stops reading early, which pipefail would count.)
files_of() { dpkg-deb -c "$1" | awk '{print $6}'; }
! grep -qE 'kelvara-report|kelvara-web' <<<"$(files_of "$desktop_deb")" || fail "the desktop package carries kelvara-report's files"
! grep -qE '/bin/kelvara$|applications/|metainfo/|icons/' <<<"$(files_of "$report_deb")" || fail "kelvara-report carries the desktop's files"

# The library, named after its SONAME, in the multiarch folder; what building against it needs;
# the Python module in Debian's folder for every Python 3.
lib_deb=$(deb_of libkelvara1) dev_deb=$(deb_of libkelvara-dev) python_deb=$(deb_of python3-kelvara)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
has_files "$lib_deb" "./usr/lib/$multiarch/libkelvara.so.1" "./usr/lib/$multiarch/libkelvara.so.$version"
has_files "$dev_deb" ./usr/include/kelvara/kelvara.h "./usr/lib/$multiarch/libkelvara.so" \
  "./usr/lib/$multiarch/pkgconfig/kelvara.pc" "./usr/lib/$multiarch/cmake/Kelvara/KelvaraConfig.cmake" \
  ./usr/share/man/man3/kelvara.3.gz ./usr/share/kelvara/kelvara-report.schema.json
has_files "$python_deb" ./usr/lib/python3/dist-packages/kelvara/__init__.py \
  ./usr/lib/python3/dist-packages/kelvara/__init__.pyi ./usr/lib/python3/dist-packages/kelvara/py.typed
grep -qE '/dist-packages/kelvara/_kelvara\.cpython-[0-9]+-[^/]*\.so$' <<<"$(files_of "$python_deb")" ||
  fail "python3-kelvara lacks its extension"
! grep -q 'libkelvara\.so\.1' <<<"$(files_of "$dev_deb")" || fail "libkelvara-dev carries the library itself"
# The module's distribution record, as pip and importlib.metadata read it: its name and
# version, and a RECORD whose hashes are those of the files as packaged (stripped).
dist_info=./usr/lib/python3/dist-packages/kelvara-$version.dist-info
has_files "$python_deb" "$dist_info/METADATA" "$dist_info/RECORD" "$dist_info/INSTALLER" "$dist_info/top_level.txt"
dpkg-deb -x "$python_deb" "$scratch/python"
/usr/bin/python3 - "$scratch/python/usr/lib/python3/dist-packages" "$version" <<'PY' || fail "python3-kelvara's .dist-info"
import base64, csv, email.parser, hashlib, pathlib, sys
site, version = pathlib.Path(sys.argv[1]), sys.argv[2]
dist_info = site / f"kelvara-{version}.dist-info"
metadata = email.parser.Parser().parsestr((dist_info / "METADATA").read_text())
assert (metadata["Name"], metadata["Version"]) == ("kelvara", version), dict(metadata)
assert (dist_info / "INSTALLER").read_text() == "dpkg\n"
with (dist_info / "RECORD").open(newline="") as record:
    rows = {path: (digest, size) for path, digest, size in csv.reader(record)}
shipped = {path.relative_to(site).as_posix() for path in site.rglob("*") if path.is_file()}
assert set(rows) == shipped, set(rows) ^ shipped
for path, (digest, size) in rows.items():
    if path.endswith("/RECORD"):
        continue
    data = (site / path).read_bytes()
    expected = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    assert (digest, int(size)) == (expected, len(data)), (path, digest, size)
PY
# The flat APT repository beside the packages indexes exactly the packages of this run.
[ -f "$scratch/out/Packages.gz" ] && [ -f "$scratch/out/Release" ] || fail "no APT repository beside the packages: $(ls "$scratch/out")"
indexed=$(awk '/^Filename:/ {print $2}' "$scratch/out/Packages" | sort)
[ "$indexed" = "$(cd "$scratch/out" && ls ./*.deb | sort)" ] || fail "the repository's Packages lists: $indexed"
cmp -s "$scratch/out/Packages" <(gzip -dc "$scratch/out/Packages.gz") || fail "Packages.gz is not Packages"
for deb in "$dev_deb" "$python_deb"; do
  grep -qxF "libkelvara1 (= $version)" <<<"$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ //')" ||
    fail "$(basename "$deb") does not depend on this libkelvara1: $(dpkg-deb -f "$deb" Depends)"
done
# The ABI: the symbols file lists exactly what the library exports (dpkg-gensymbols fails on any
# symbol that is new or gone), and the shlibs and the ldconfig trigger come with it.
dpkg-deb -x "$lib_deb" "$scratch/lib"
dpkg-deb -e "$lib_deb" "$scratch/lib-control"
(cd "$scratch/lib" && dpkg-gensymbols -v"$version" -plibkelvara1 -e"$scratch/lib/usr/lib/$multiarch/libkelvara.so.$version" \
  -I"$scratch/lib-control/symbols" -O"$scratch/symbols" -c4 >"$scratch/gensymbols" 2>&1) ||
  fail "the library's symbols differ from its symbols file: $(cat "$scratch/gensymbols")"
grep -qxF "libkelvara 1 libkelvara1 (>= $version)" "$scratch/lib-control/shlibs" || fail "shlibs: $(cat "$scratch/lib-control/shlibs")"
grep -qxF "activate-noawait ldconfig" "$scratch/lib-control/triggers" || fail "libkelvara1 has no ldconfig trigger"

# kelvara-report's web module: a private library in the package's own folder, not executable.
listing=$(dpkg-deb -c "$report_deb" | awk '{print $6}')
module_path=$(grep -E '^\./usr/lib/(.*/)?kelvara/kelvara-web\.so$' <<<"$listing" || true)
[ -n "$module_path" ] || fail "the package lacks the web module: $(grep kelvara-web <<<"$listing" || echo none)"
module_mode=$(dpkg-deb -c "$report_deb" | awk -v p="$module_path" '$6 == p {print $1}')
[ "$module_mode" = "-rw-r--r--" ] || fail "the web module's mode is $module_mode"

depends=$(dpkg-deb -f "$desktop_deb" Depends)
for needed in fonts-liberation libqt6widgets6 libc6 desktop-file-utils; do
  grep -q "$needed" <<<"$depends" || fail "kelvara's Depends lacks $needed: $depends"
done
report_depends=$(dpkg-deb -f "$report_deb" Depends)
for needed in libc6 libcurl4; do
  grep -q "$needed" <<<"$report_depends" || fail "kelvara-report's Depends lacks $needed: $report_depends"
done
# What installing kelvara-report alone brings: the closure of its dependencies, as Debian's
# package lists resolve it (whatever this machine already has), holds no Qt, GStreamer, FFmpeg
# or graphical library.
closure=$(sed 's/([^)]*)//g; s/|/,/g; s/,/\n/g' <<<"$report_depends" | awk '{print $1}' | grep . |
  xargs apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances 2>/dev/null | grep -v '^ ' | sort -u)
[ "$(wc -l <<<"$closure")" -gt 5 ] || fail "apt-cache resolves no dependencies for kelvara-report: $closure"
heavy=$(grep -E '^(libqt|qt6|libgst|gstreamer|libav|libsw|libx11|libgl|libegl|libwayland|fonts-)' <<<"$closure" || true)
[ -z "$heavy" ] || fail "kelvara-report pulls in: $(tr '\n' ' ' <<<"$heavy")"
echo "package: kelvara-report brings $(wc -l <<<"$closure") packages at most, none of Qt, GStreamer or FFmpeg"
# The decoder modules: a package of their own, in the web module's folder, with GStreamer's and
# FFmpeg's libraries as its dependencies. The desktop program recommends it, kelvara-report only
# suggests it (its --decoders says what is missing without it).
decoders_deb=$(deb_of kelvara-decoders)
decoders_listing=$(files_of "$decoders_deb")
for name in kelvara-decoders kelvara-decoders-ffmpeg; do
  decoder_module=$(grep -E "^\./usr/lib/(.*/)?kelvara/$name\.so$" <<<"$decoders_listing" || true)
  [ -n "$decoder_module" ] || fail "kelvara-decoders lacks $name.so"
  decoder_mode=$(dpkg-deb -c "$decoders_deb" | awk -v p="$decoder_module" '$6 == p {print $1}')
  [ "$decoder_mode" = "-rw-r--r--" ] || fail "$name.so's mode is $decoder_mode"
done
decoders_depends=$(dpkg-deb -f "$decoders_deb" Depends)
for library in libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 libavcodec59 libavformat59; do
  grep -q "$library" <<<"$decoders_depends" || fail "kelvara-decoders' Depends lacks $library: $decoders_depends"
done
# The modules go only with programs of their own version, which their loader alone takes.
relation_has() {  # DEB FIELD RELATION
  grep -qxF "$3" <<<"$(dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/^ *//; s/ *$//')" ||
    fail "$(basename "$1")'s $2 lacks $3: $(dpkg-deb -f "$1" "$2")"
}
relation_has "$desktop_deb" Recommends "kelvara-decoders (= $version)"
relation_has "$desktop_deb" Recommends qt6-translations-l10n
relation_has "$report_deb" Suggests "kelvara-decoders (= $version)"
relation_has "$decoders_deb" Depends "kelvara (= $version) | kelvara-report (= $version)"
for program in kelvara kelvara-report; do
  for other in "<< $version" ">> $version"; do relation_has "$decoders_deb" Breaks "$program ($other)"; done
done

for deb in $debs; do dpkg-deb -x "$deb" "$scratch/root"; done
entry="$scratch/root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
# In German and French too, merged in from po/.
for key in Name GenericName Comment Keywords; do
  for language in de fr; do
    grep -q "^$key\[$language\]=" "$entry" || fail "the desktop entry has no $key[$language]"
  done
done
# All the files chosen go to one program, whose own windows then stand side by side (%f would
# start a program per file, each window over the one before).
grep -qxF "Exec=kelvara %F" "$entry" || fail "the desktop entry does not pass the files on: $(grep ^Exec= "$entry")"
# Offered for every name of AVI's media type, as the desktop's cache builds it from the entry,
# yet the default application for none: the package sets no default.
update-desktop-database "$scratch/root/usr/share/applications" || fail "update-desktop-database"
for type in video/x-msvideo video/vnd.avi video/avi video/msvideo video/x-avi; do
  grep -qE "^$type=(.*;)?$app_id\.desktop;" "$scratch/root/usr/share/applications/mimeinfo.cache" ||
    fail "the media-type cache does not list the program for $type"
done
defaults=$(dpkg-deb -c "$desktop_deb" | grep -E '(mimeapps\.list|defaults\.list)$' || true)
[ -z "$defaults" ] || fail "the package sets default applications: $defaults"
grep -q "<mediatype>video/x-msvideo</mediatype>" "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata names no media type"
grep -q "<project_license>MIT</project_license>" "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata names no licence"
metainfo=$(cat "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml")
grep -q "<developer id=\"[^\"]*\">" <<<"$metainfo" && ! grep -q "<developer_name>" <<<"$metainfo" ||
  fail "the metadata names its developer the deprecated way"
for picture in kelvara-main.png kelvara-details.png; do
  grep -q "/screenshots/$picture</image>" <<<"$metainfo" || fail "the metadata lacks the screenshot $picture"
done
grep -q "^License: Expat$" "$scratch/root/usr/share/doc/kelvara/copyright" || fail "the copyright file names no licence"
for language in de fr; do
  grep -q "<summary xml:lang=\"$language\">" <<<"$metainfo" && grep -q "<p xml:lang=\"$language\">" <<<"$metainfo" ||
    fail "the metadata has no summary and description in $language"
done
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  fail "AppStream metadata: $(appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml")"
for page in "$scratch"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "kelvara" || fail "$(basename "$page") renders empty"
done

report="$scratch/root/usr/bin/kelvara-report"
# Hardened as Debian builds: a dynamically linked PIE, with full RELRO and fortified calls.
# (Read into variables first: grep -q stops reading early, which pipefail would count as failure.)
# Sets elf_header, segments, dynamic and symbols for FILE, and checks what a program and a
# module share: position-independent, full RELRO.
read_hardened_elf() {  # FILE NAME
  elf_header=$(readelf -h "$1") segments=$(readelf -l "$1") dynamic=$(readelf -d "$1")
  symbols=$(readelf --dyn-syms -W "$1")
  grep -q 'Type:.*DYN' <<<"$elf_header" || fail "$2 is not position-independent"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$2 has no RELRO segment"
  grep -qE 'FLAGS.*(BIND_NOW|NOW)' <<<"$dynamic" || fail "$2 is not bound now (partial RELRO)"
}
read_hardened_elf "$report" kelvara-report
grep -q 'INTERP' <<<"$segments" || fail "kelvara-report is not linked dynamically"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "kelvara-report lacks the PIE flag"
# libcurl comes only with the web module, loaded at the first web address.
! grep -q 'NEEDED.*libcurl' <<<"$dynamic" || fail "kelvara-report itself needs libcurl: $dynamic"
# The C++ runtime is linked in: loading the shared one cost more than a small file's inspection.
! grep -qE 'NEEDED.*(libstdc\+\+|libgcc_s)' <<<"$dynamic" || fail "kelvara-report loads the shared C++ runtime: $dynamic"
grep -q '__[a-z]*_chk' <<<"$symbols" || fail "kelvara-report calls no fortified function"
# The module: a shared object with full RELRO, on the system's libcurl, exporting its table and
# none of the program's own classes. (It is built fortified too, but none of its calls has a
# fortified form, so no symbol shows it.)
module="$scratch/root/$module_path"
read_hardened_elf "$module" "the web module"
grep -q 'NEEDED.*libcurl\.so\.4' <<<"$dynamic" || fail "the web module does not use the system's libcurl"
exported=$(awk '$7 != "UND" && $5 != "LOCAL" {print $8}' <<<"$symbols" | grep -i kelvara || true)
[ "$exported" = "kelvara_web_module" ] || fail "the web module exports: $exported"
# The unpacked program finds the unpacked module: an address without a host is refused by the
# module's own check, not for want of the module.
web_error=$("$report" http:///a.avi 2>&1 >/dev/null || true)
[ "$web_error" = "kelvara-report: http:///a.avi: the address names no host: Can't open the AVI file!" ] ||
  fail "the unpacked kelvara-report with a web address says: $web_error"
[ "$("$report" --version)" = "kelvara-report $version" ] || fail "--version says: $("$report" --version)"
"$build/samples/make-sample-avi" "$scratch/sample.avi"
expected=$'  General:\n\tType:\t\t\tAVI\n\tStreams:\t\t2\n\tTime:\t\t\t0:03:00\n\t\n  Stream 1:\n\tType:\t\t\tVideo\n\tFrame Size:\t\t640x480\n\tFps:\t\t\t29.970\n\tCompression:\tXviD MPEG-4 Codec\n\tCompany:\t\tXvid Development Team\n\t\n  Stream 2:\n\tType:\t\t\tAudio\n\tSampling Rate:\t44100 Hz\n\tChannels:\t\t2\n\tCompression:\tFraunhofer IIS-A MPEG Layer 3\n\tCompany:\t\tFraunhofer-Gesellschaft\n\t'
[ "$("$report" "$scratch/sample.avi"; echo x)" = "${expected}x" ] || fail "the unpacked kelvara-report reports the sample differently"

for deb in $debs; do
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
    fail "lintian $(basename "$deb"): $(cat "$scratch/lintian")"
done
echo "package: all checks passed"
