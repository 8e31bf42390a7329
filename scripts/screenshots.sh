#!/usr/bin/env bash
# Grabs the main dialog with a real report (also with high-contrast colours), the About box and the
# Header Details, to docs/*.png, on Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
mkdir -p docs
build/samples/make-sample-avi build/sample.avi
unset QT_QPA_PLATFORM
# The pictures show the window in English, whatever the session's language;
# KELVARA_SCREENSHOT_LANGUAGE=de gives German ones (kelvara-screenshots follows LANGUAGE).
export LANGUAGE=${KELVARA_SCREENSHOT_LANGUAGE:-en}
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/app/kelvara-screenshots build/sample.avi docs
echo "wrote docs/kelvara-main.png, docs/kelvara-main-high-contrast.png, docs/kelvara-about.png and docs/kelvara-details.png"
