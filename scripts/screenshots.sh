#!/usr/bin/env bash
# Grabs the main dialog with a real report (also with high-contrast colours), the About box and the
# Header Details, to docs/*.png, on Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
mkdir -p docs
build/samples/make-sample-avi build/sample.avi
# A folder for the collection window: clips of a camera, a file of four streams, an OpenDML
# file in a subfolder, and one that is no AVI file.
rm -rf build/sample-folder && mkdir -p build/sample-folder/holiday build/sample-folder/archive
for name in beach harbour market; do build/samples/make-sample-avi "build/sample-folder/holiday/$name.avi"; done
build/samples/make-sample-avi --streams 4 build/sample-folder/archive/interview.avi
build/samples/make-sample-avi --avix 3 build/sample-folder/archive/long-capture.avi
printf 'RIFF\004\000\000\000WAVE' >build/sample-folder/archive/voice-memo.avi
unset QT_QPA_PLATFORM
# The pictures show the window in English, whatever the session's language;
# KELVARA_SCREENSHOT_LANGUAGE=de gives German ones (kelvara-screenshots follows LANGUAGE).
export LANGUAGE=${KELVARA_SCREENSHOT_LANGUAGE:-en}
xvfb-run -a -s "-screen 0 1700x1024x24 -noreset" build/app/kelvara-screenshots build/sample.avi docs build/sample-folder
echo "wrote docs/kelvara-main.png, docs/kelvara-main-high-contrast.png, docs/kelvara-about.png, docs/kelvara-details.png and docs/kelvara-folder.png"
