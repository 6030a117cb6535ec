#!/bin/sh
# Runs one test with its own home: HOME, the XDG folders and TMPDIR point into a fresh temporary
# folder, so no test can read or write the real home.
set -u
base=$(mktemp -d "${TMPDIR:-/tmp}/pacefire-test.XXXXXX") || exit 1
export HOME="$base/home"
export XDG_CONFIG_HOME="$base/home/.config"
export XDG_DATA_HOME="$base/home/.local/share"
export XDG_CACHE_HOME="$base/home/.cache"
export XDG_STATE_HOME="$base/home/.local/state"
export XDG_RUNTIME_DIR="$base/runtime"
export TMPDIR="$base/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# The offscreen platform's one screen is 1280 x 800, as the virtual X display of the window
# tests, rather than its own 800 x 600: the window opens inside its screen, at its designed size
# where that fits.
if [ "$QT_QPA_PLATFORM" = offscreen ]; then
    printf '{"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}\n' >"$base/offscreen.json"
    export QT_QPA_PLATFORM="offscreen:configfile=$base/offscreen.json"
fi
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Leaks inside Qt that the sanitizer build must not count against us (ignored by other builds).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# For the ThreadSanitizer build (ignored by other builds): any report fails the test, except the
# reviewed hand-overs inside Qt in tsan.supp. Qt is not instrumented, so what its own code reads
# and writes (through memcpy, free and the like) is left out rather than half seen. QProcess starts
# a program from a child that shares the test's memory until it runs exec, which the sanitizer
# takes for a fork that went on without exec: the test may start threads after it all the same.
export TSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/tsan.supp:exitcode=66:halt_on_error=0:ignore_noninstrumented_modules=1:die_after_fork=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
unset PACEFIRE_MACHINE_ROOT PACEFIRE_SIM_ELEVATED APPDATA LOCALAPPDATA
"$@"
status=$?
rm -rf "$base"
exit $status
