#!/bin/sh
# Runs a window test on a virtual X display, keeping its screenshots in the given folder. A missing
# virtual display fails the test with the Debian package to install.
set -u
program=$1
shots=$2
for need in xvfb-run:xvfb Xvfb:xvfb xauth:xauth; do
    if ! command -v "${need%%:*}" >/dev/null 2>&1; then
        echo "FAIL: ${need%%:*} is missing: install the Debian package ${need#*:}"
        exit 1
    fi
done
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
PACEFIRE_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=xcb \
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/../isolate.sh" "$program"
