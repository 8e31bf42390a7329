#!/usr/bin/env bash
# Builds the Debian package and checks what a user gets from it: the file list, the
# dependencies, the validators of the desktop entry, the metadata and the manual pages,
# lintian, and the unpacked kelvara-report at work.
# Usage: CheckPackage.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null 2>&1) || fail "cpack failed"
deb=$(ls "$scratch"/out/kelvara_"$version"_*.deb)
echo "package: $(basename "$deb")"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/kelvara ./usr/bin/kelvara-report \
    "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/16x16/apps/$app_id.png" "./usr/share/icons/hicolor/32x32/apps/$app_id.png" \
    "./usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    ./usr/share/man/man1/kelvara.1.gz ./usr/share/man/man1/kelvara-report.1.gz \
    ./usr/share/bash-completion/completions/kelvara-report \
    ./usr/share/doc/kelvara/copyright ./usr/share/doc/kelvara/changelog.gz; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
# kelvara-report's web module: a private library in the package's own folder, not executable.
module_path=$(grep -E '^\./usr/lib/(.*/)?kelvara/kelvara-web\.so$' <<<"$listing" || true)
[ -n "$module_path" ] || fail "the package lacks the web module: $(grep kelvara-web <<<"$listing" || echo none)"
module_mode=$(dpkg-deb -c "$deb" | awk -v p="$module_path" '$6 == p {print $1}')
[ "$module_mode" = "-rw-r--r--" ] || fail "the web module's mode is $module_mode"
outside=$(grep -vE '^\./(usr/.*)?$' <<<"$listing" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation libqt6widgets6 libc6 libcurl4 desktop-file-utils; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The decoder module: beside the web module; its libraries only recommended, so that an install
# without recommends works and --decoders says what is missing.
for name in kelvara-decoders kelvara-decoders-ffmpeg; do
  decoder_module=$(grep -E "^\./usr/lib/(.*/)?kelvara/$name\.so$" <<<"$listing" || true)
  [ -n "$decoder_module" ] || fail "the package lacks $name.so"
  decoder_mode=$(dpkg-deb -c "$deb" | awk -v p="$decoder_module" '$6 == p {print $1}')
  [ "$decoder_mode" = "-rw-r--r--" ] || fail "$name.so's mode is $decoder_mode"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for library in libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 libavcodec59 libavformat59; do
  grep -q "$library" <<<"$recommends" || fail "Recommends lacks $library: $recommends"
  ! grep -q "$library" <<<"$depends" || fail "Depends holds $library: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
entry="$scratch/root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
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
defaults=$(grep -E '(mimeapps\.list|defaults\.list)$' <<<"$listing" || true)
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
# The module: a shared object with full RELRO, on the system's libcurl, exporting its factory and
# none of the program's own classes. (It is built fortified too, but none of its calls has a
# fortified form, so no symbol shows it.)
module="$scratch/root/$module_path"
read_hardened_elf "$module" "the web module"
grep -q 'NEEDED.*libcurl\.so\.4' <<<"$dynamic" || fail "the web module does not use the system's libcurl"
exported=$(awk '$7 != "UND" && $5 != "LOCAL" {print $8}' <<<"$symbols" | grep -i kelvara || true)
[ "$exported" = "kelvara_web_functions_v3" ] || fail "the web module exports: $exported"
# The unpacked program finds the unpacked module: an address without a host is refused by the
# module's own check, not for want of the module.
web_error=$("$report" http:///a.avi 2>&1 >/dev/null || true)
[ "$web_error" = "kelvara-report: http:///a.avi: the address names no host: Can't open the AVI file!" ] ||
  fail "the unpacked kelvara-report with a web address says: $web_error"
[ "$("$report" --version)" = "kelvara-report $version" ] || fail "--version says: $("$report" --version)"
"$build/samples/make-sample-avi" "$scratch/sample.avi"
expected=$'  General:\n\tType:\t\t\tAVI\n\tStreams:\t\t2\n\tTime:\t\t\t0:03:00\n\t\n  Stream 1:\n\tType:\t\t\tVideo\n\tFrame Size:\t\t640x480\n\tFps:\t\t\t29.970\n\tCompression:\tXviD MPEG-4 Codec\n\tCompany:\t\tXvid Development Team\n\t\n  Stream 2:\n\tType:\t\t\tAudio\n\tSampling Rate:\t44100 Hz\n\tChannels:\t\t2\n\tCompression:\tFraunhofer IIS-A MPEG Layer 3\n\tCompany:\t\tFraunhofer-Gesellschaft\n\t'
[ "$("$report" "$scratch/sample.avi"; echo x)" = "${expected}x" ] || fail "the unpacked kelvara-report reports the sample differently"

lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian")"
echo "package: all checks passed"
