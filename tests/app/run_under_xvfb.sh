#!/bin/sh
# Runs a window test on a virtual X display, keeping its screenshots in the given folder. Skips
# (exit 77) where no virtual display is installed, unless the third argument is "required": a test
# that checks the X server itself then fails.
set -u
program=$1
shots=$2
need=${3:-}
if ! command -v xvfb-run >/dev/null 2>&1; then
    if [ "$need" = required ]; then
        echo "FAIL: xvfb-run is not installed (Debian package xvfb)"
        exit 1
    fi
    echo "SKIP: xvfb-run is not installed"
    exit 77
fi
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
PACEFIRE_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=xcb \
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/../isolate.sh" "$program"
