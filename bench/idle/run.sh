#!/bin/sh
# The window's cost while the user does nothing, on the dashboard and on every page: frames a
# second, CPU and CPU per frame over a period (the process's, and its GUI thread's, where the
# software scene graph draws while the services work on threads of their own), with the window focused (the ambient pulse runs)
# and the pointer off it, on the dashboard also with the pointer resting on its full optimization
# button (whose highlight then sweeps), focused with every page but the one shown dropped (what
# the pages built ahead cost it), behind
# another window, and focused with the animations switched off in the settings; beside a bare Qt
# Quick window of the same size, static, with an 8 px dot stepped every 40 ms (the least a frame
# can draw), with the five spots the dashboard moves stepped every 40 ms (what its focused frame
# must draw) and with those spots beside 10,000 items hidden as the window hides the pages it
# builds ahead (what such a page costs each frame while not shown), run alternately in the same
# session. Under a real X server (Xvfb, with whatever OpenGL the host has) and offscreen. Each
# line ends with the resident memory and the heap once the page has been shown, the items in the
# window (and how many are shown), what the software scene graph keeps for rounded rectangles, and
# the CPU time and wake-ups of the process's pooled threads over the period (Qt's raster engine
# hands large translucent fills to a pool of its own, which costs more than it saves).
#   bench/idle/run.sh <build folder> [seconds per measurement] [pages] [platforms]
# pages: a space-separated list of page numbers (default: every page); platforms: "xvfb offscreen".
set -eu
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
pages=${3:-0 1 2 3 4 5 7 8 9 10 11}
platforms=${4:-xvfb offscreen}

if [ "${PACEFIRE_IDLE_PLATFORM:-}" = "" ]; then
    for platform in $platforms; do
        if [ "$platform" = xvfb ]; then
            PACEFIRE_IDLE_PLATFORM=xvfb xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" "$build" "$seconds" "$pages"
        else
            PACEFIRE_IDLE_PLATFORM=offscreen QT_QPA_PLATFORM=offscreen sh "$0" "$build" "$seconds" "$pages"
        fi
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

# One start on the machine first: a first start opens the Windows tools page, every later one the
# dashboard.
PACEFIRE_BENCH_MODE=frame "$build/bin/bench_pacefire_startup" --machine-root="$work/base" >/dev/null 2>&1

# Its variables are prefixed: a POSIX shell has no local ones.
run() { # program mode [page or dot]
    r_prog=$1 r_mode=$2 r_arg=${3:-}
    if [ "$r_prog" = pacefire ]; then
        rm -rf "$work/m" && cp -a "$work/base" "$work/m"
        PACEFIRE_BENCH_MODE=$r_mode PACEFIRE_BENCH_IDLE_S=$seconds PACEFIRE_BENCH_PAGE=$r_arg PACEFIRE_BENCH_SETTLE_MS=8000 \
            "$build/bin/bench_pacefire_startup" --machine-root="$work/m" 2>/dev/null | tail -1
    else
        PACEFIRE_BENCH_MODE=$r_mode PACEFIRE_BENCH_IDLE_S=$seconds PACEFIRE_BENCH_SETTLE_MS=8000 PACEFIRE_BENCH_DOT=$r_arg \
            "$build/bin/bench_bare_window" 2>/dev/null | tail -1
    fi
}

line() { # label figures [dot's ms per frame] [five spots' ms per frame]
    l_label=$1 l_fig=$2 l_floor=${3:-} l_spots=${4:-}
    l_per=$(echo "$l_fig" | field cpu_ms_per_frame)
    l_gui=$(echo "$l_fig" | field gui_ms_per_frame)
    l_ratio=""
    if [ -n "$l_floor" ]; then
        l_ratio=$(echo "$l_per $l_floor" | awk '{printf "  %.2fx the dot'"'"'s frame", ($2 > 0) ? $1/$2 : 0}')
    fi
    if [ -n "$l_spots" ]; then
        l_ratio="$l_ratio$(echo "$l_per $l_spots" | awk '{printf ", %.2fx the five spots'"'"'", ($2 > 0) ? $1/$2 : 0}')"
        l_ratio="$l_ratio$(echo "$l_gui $spots_gui" | awk '{printf "; GUI thread %.2fx the five spots'"'"'", ($2 > 0) ? $1/$2 : 0}')"
    fi
    printf '%-38s %7s fps %6.1f %% of a core %7s ms/frame (GUI thread %s)%s | loops=%s %s rss=%s kB heap=%s kB items=%s shown=%s rounded=%s kB pooled=%s ms, %s wake-ups\n' \
        "$l_label" "$(echo "$l_fig" | field fps)" "$(echo "$(echo "$l_fig" | field idle_cpu_ms) $seconds" | awk '{print $1 / ($2 * 10)}')" \
        "$l_per" "$l_gui" "$l_ratio" "$(echo "$l_fig" | field loops)" "$(echo "$l_fig" | field renderer)" "$(echo "$l_fig" | field rss_kb)" \
        "$(echo "$l_fig" | field heap_kb)" "$(echo "$l_fig" | field items)" "$(echo "$l_fig" | field shown_items)" \
        "$(echo "$l_fig" | field rounded_kb)" "$(echo "$l_fig" | field pooled_cpu_ms)" "$(echo "$l_fig" | field pooled_wakeups)"
}

echo "== $PACEFIRE_IDLE_PLATFORM, ${seconds} s each; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
floor=""
for page in $pages; do
    modes="idle idle-alone idle-inactive idle-noanim"
    if [ "$page" = 0 ]; then
        modes="idle idle-hover idle-alone idle-inactive idle-noanim"
    fi
    for mode in $modes; do
        case $mode in
            idle) shown="focused" ;;
            idle-hover) shown="focused, pointer on a button" ;;
            idle-alone) shown="focused, no page built ahead" ;;
            idle-inactive) shown="another window active" ;;
            *) shown="animations off" ;;
        esac
        figures=$(run pacefire "$mode" "$page")
        if [ -z "$floor" ]; then
            # The floor draws with the scene graph the program chose on this host.
            if [ "$(echo "$figures" | field renderer)" = software ]; then
                export QT_QUICK_BACKEND=software
            fi
            bare_static=$(run bare idle 0)
            bare_dot=$(run bare idle 1)
            bare_spots=$(run bare idle 5)
            bare_hidden=$(run bare idle 6)
            unset QT_QUICK_BACKEND
            floor=$(echo "$bare_dot" | field cpu_ms_per_frame)
            spots=$(echo "$bare_spots" | field cpu_ms_per_frame)
            spots_gui=$(echo "$bare_spots" | field gui_ms_per_frame)
            line "bare window, focused" "$bare_static"
            line "bare window, 8 px dot every 40 ms" "$bare_dot"
            line "bare window, dashboard's 5 spots" "$bare_spots" "$floor"
            line "bare window, spots, 10,000 hidden" "$bare_hidden" "$floor" "$spots"
        fi
        if [ "$mode" = idle ] || [ "$mode" = idle-alone ] || [ "$mode" = idle-hover ]; then
            line "page $page, $shown" "$figures" "$floor" "$spots"
        else
            line "page $page, $shown" "$figures"
        fi
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
