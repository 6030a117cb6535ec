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
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Leaks inside Qt that the sanitizer build must not count against us (ignored by other builds).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Reports that come from Qt's own (uninstrumented) synchronisation, for the ThreadSanitizer build;
# any other report fails the test.
export TSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/tsan.supp:exitcode=66:halt_on_error=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
unset PACEFIRE_MACHINE_ROOT PACEFIRE_SIM_ELEVATED APPDATA LOCALAPPDATA
"$@"
status=$?
rm -rf "$base"
exit $status
