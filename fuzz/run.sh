#!/bin/bash
# Runs every libFuzzer target of a fuzz build for a fixed time, at most three at a time, and prints
# each target's executions per second. Usage: fuzz/run.sh <fuzz build folder> <seconds per target>
# [target…]. The build is configured with -DPACEFIRE_FUZZ=ON and clang (README). Each target starts
# from its seeds (written by the fuzz_corpus target) and the findings kept in fuzz/findings/<name>/,
# and keeps what it learns in <build>/fuzz/work/<name>; a finding is saved in
# <build>/fuzz/findings/<name>/ and makes the script fail.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 <fuzz build folder> <seconds per target> [target...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
parallel=${FUZZ_PARALLEL:-3}

cmake --build "$build" --target fuzz_corpus >/dev/null
if [ $# -eq 0 ]; then
    set -- $(cd "$build/bin" && ls fuzz_* | grep -v '^fuzz_seeds$')
fi

# Qt's own allocations that live until the process ends are not leaks of the readers.
export LSAN_OPTIONS="suppressions=$here/../tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

runOne() {
    target=$1
    name=${target#fuzz_}
    work="$build/fuzz/work/$name"
    findings="$build/fuzz/findings/$name"
    mkdir -p "$work" "$findings" "$build/fuzz/corpus/$name"
    status=0
    kept=()
    [ -d "$here/findings/$name" ] && kept=("$here/findings/$name")
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "$build/fuzz/corpus/$name" "${kept[@]}" >"$build/fuzz/$name.log" 2>&1 || status=$?
    echo "$status" >"$build/fuzz/$name.status"
}

echo "Running $# targets for $seconds s each, $parallel at a time…"
running=0
for target in "$@"; do
    runOne "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

failed=0
printf '%-28s %12s %14s %s\n' target exec/s executions result
for target in "$@"; do
    name=${target#fuzz_}
    log="$build/fuzz/$name.log"
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$(cat "$build/fuzz/$name.status")" = 0 ]; then
        result=clean
    else
        result="FINDING (see $log and $build/fuzz/findings/$name/)"
        failed=1
    fi
    printf '%-28s %12s %14s %s\n' "$target" "${rate:-?}" "${runs:-?}" "$result"
done
exit $failed
