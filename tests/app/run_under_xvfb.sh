#!/bin/sh
# Runs a window test on a virtual X display of its own, keeping its screenshots in the given
# folder; arguments after the folder go to the test. A missing virtual display fails the test with the Debian package to install. The
# display is 1280 x 800 unless PACEFIRE_XVFB_SCREEN gives another size ("1366x768").
set -u
program=$1
shots=$2
shift 2
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "FAIL: Xvfb is missing: install the Debian package xvfb"
    exit 1
fi
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)

# The server picks a free display number itself and writes it once it accepts connections: many
# window tests start at once under ctest -j, and a number picked by a script before its server
# takes it (xvfb-run -a) can be taken by another server in between.
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${PACEFIRE_XVFB_SCREEN:-1280x800}x24" -nolisten tcp 3>"$ready" 2>"$ready.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready" "$ready.log"' EXIT
trap 'exit 143' TERM INT HUP
while ! grep -q '^[0-9][0-9]*$' "$ready"; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "FAIL: Xvfb did not start:"
        cat "$ready.log"
        exit 1
    fi
    sleep 0.05
done
display=$(head -n 1 "$ready")

PACEFIRE_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=xcb DISPLAY=":$display" "$here/../isolate.sh" "$program" "$@"
status=$?
exit "$status"
