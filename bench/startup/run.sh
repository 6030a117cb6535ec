#!/bin/sh
# Start-up and idle benchmark: Pacefire on a fresh simulated machine against a bare Qt Quick window,
# run alternately in the same session so both see the same machine load.
#   bench/startup/run.sh <build folder> [runs] [idle seconds]
set -eu
build=${1:?build folder}
runs=${2:-7}
idle=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Runs one start (the command after the file) and adds its figures, its last line, to the file;
# a start that printed none ends the benchmark with its failure named.
measure() {
    m_file=$1
    shift
    m_line=$("$@" 2>"$work/errors" | tail -n 1)
    case "$m_line" in
        *_ms=*) echo "$m_line" >>"$m_file" ;;
        *)
            echo "FAIL: no figures from $*:" >&2
            tail -n 20 "$work/errors" >&2
            exit 1
            ;;
    esac
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

for i in $(seq "$runs"); do
    root="$work/machine-$i"
    measure "$work/pacefire" env PACEFIRE_BENCH_MODE=frame "$build/bin/bench_pacefire_startup" --machine-root="$root"
    measure "$work/bare" env PACEFIRE_BENCH_MODE=frame "$build/bin/bench_bare_window"
done

# A later start on the same machines: the first start of a version opens the Windows tools page
# (and made the machine); every later one opens the dashboard.
for i in $(seq "$runs"); do
    measure "$work/pacefire-again" env PACEFIRE_BENCH_MODE=frame "$build/bin/bench_pacefire_startup" --machine-root="$work/machine-$i"
done

pf_frame=$(field first_frame_ms < "$work/pacefire" | median)
bare_frame=$(field first_frame_ms < "$work/bare" | median)
pf_cpu=$(field first_frame_cpu_ms < "$work/pacefire" | median)
bare_cpu=$(field first_frame_cpu_ms < "$work/bare" | median)
pf_rss=$(field rss_kb < "$work/pacefire" | median)
bare_rss=$(field rss_kb < "$work/bare" | median)
echo "start-up to first frame (median of $runs): pacefire ${pf_frame} ms, bare window ${bare_frame} ms, ratio $(echo "$pf_frame $bare_frame" | awk '{printf "%.2f", $1/$2}') (goal <= 1.5)"
echo "CPU time to first frame (median of $runs): pacefire ${pf_cpu} ms, bare window ${bare_cpu} ms, ratio $(echo "$pf_cpu $bare_cpu" | awk '{printf "%.2f", $1/$2}')"
echo "resident memory once idle (median of $runs): pacefire ${pf_rss} kB, bare window ${bare_rss} kB, ratio $(echo "$pf_rss $bare_rss" | awk '{printf "%.2f", $1/$2}') (goal <= 2)"
again_frame=$(field first_frame_ms < "$work/pacefire-again" | median)
again_rss=$(field rss_kb < "$work/pacefire-again" | median)
echo "a later start on the same machine (median of $runs): first frame ${again_frame} ms, ratio $(echo "$again_frame $bare_frame" | awk '{printf "%.2f", $1/$2}'); resident memory ${again_rss} kB, ratio $(echo "$again_rss $bare_rss" | awk '{printf "%.2f", $1/$2}')"

if [ "$idle" -gt 0 ]; then
    for mode in idle idle-inactive idle-minimised; do
        # On a machine that has started before, so the window opens the dashboard as it does for
        # a user every day (a first start opens the Windows tools page).
        cp -a "$work/machine-1" "$work/idle-$mode"
        measure "$work/idle-pacefire-$mode" env PACEFIRE_BENCH_MODE=$mode PACEFIRE_BENCH_IDLE_S=$idle "$build/bin/bench_pacefire_startup" --machine-root="$work/idle-$mode"
        measure "$work/idle-bare-$mode" env PACEFIRE_BENCH_MODE=$mode PACEFIRE_BENCH_IDLE_S=$idle "$build/bin/bench_bare_window"
        pf=$(field idle_cpu_ms < "$work/idle-pacefire-$mode")
        bare=$(field idle_cpu_ms < "$work/idle-bare-$mode")
        case $mode in
            idle) shown="shown and active" ;;
            idle-inactive) shown="shown, another window active" ;;
            *) shown=minimised ;;
        esac
        echo "CPU time over ${idle} s, window ${shown}: pacefire ${pf} ms, bare window ${bare} ms, ratio $(echo "$pf $bare" | awk '{printf "%.2f", ($2 > 0) ? $1/$2 : 0}')"
    done
fi
