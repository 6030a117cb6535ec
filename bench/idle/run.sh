#!/bin/sh
# The window's cost while the user does nothing, on the dashboard and on every page: frames a
# second, CPU and CPU per frame over a period, with the window focused (the ambient pulse runs),
# behind another window, and focused with the animations switched off in the settings; beside a
# bare Qt Quick window of the same size, static and with an 8 px dot stepped every 40 ms (the
# least a frame can draw), run alternately in the same session. Under a real X server (Xvfb, with
# whatever OpenGL the host has) and offscreen. Each line ends with the resident memory and the
# heap once the page has been shown, the items in the window (and how many are shown) and what
# the software scene graph keeps for rounded rectangles.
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

run() { # program mode [page]
    prog=$1 mode=$2 page=${3:-}
    if [ "$prog" = pacefire ]; then
        rm -rf "$work/m" && cp -a "$work/base" "$work/m"
        PACEFIRE_BENCH_MODE=$mode PACEFIRE_BENCH_IDLE_S=$seconds PACEFIRE_BENCH_PAGE=$page PACEFIRE_BENCH_SETTLE_MS=8000 \
            "$build/bin/bench_pacefire_startup" --machine-root="$work/m" 2>/dev/null | tail -1
    else
        PACEFIRE_BENCH_MODE=$mode PACEFIRE_BENCH_IDLE_S=$seconds PACEFIRE_BENCH_SETTLE_MS=8000 PACEFIRE_BENCH_DOT=$page \
            "$build/bin/bench_bare_window" 2>/dev/null | tail -1
    fi
}

line() { # label figures [floor ms per frame]
    label=$1 figures=$2 floor=${3:-}
    fps=$(echo "$figures" | field fps)
    cpu=$(echo "$figures" | field idle_cpu_ms)
    per=$(echo "$figures" | field cpu_ms_per_frame)
    ratio=""
    if [ -n "$floor" ]; then
        ratio=$(echo "$per $floor" | awk '{printf "  %.2fx the dot'"'"'s frame", ($2 > 0) ? $1/$2 : 0}')
    fi
    printf '%-34s %7s fps %6.1f %% of a core %7s ms/frame%s | loops=%s %s rss=%s kB heap=%s kB items=%s shown=%s rounded=%s kB\n' \
        "$label" "$fps" "$(echo "$cpu $seconds" | awk '{print $1 / ($2 * 10)}')" "$per" "$ratio" \
        "$(echo "$figures" | field loops)" "$(echo "$figures" | field renderer)" "$(echo "$figures" | field rss_kb)" \
        "$(echo "$figures" | field heap_kb)" "$(echo "$figures" | field items)" "$(echo "$figures" | field shown_items)" \
        "$(echo "$figures" | field rounded_kb)"
}

echo "== $PACEFIRE_IDLE_PLATFORM, ${seconds} s each; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
floor=""
for page in $pages; do
    for mode in idle idle-inactive idle-noanim; do
        case $mode in
            idle) shown="focused" ;;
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
            unset QT_QUICK_BACKEND
            floor=$(echo "$bare_dot" | field cpu_ms_per_frame)
            line "bare window, focused" "$bare_static"
            line "bare window, 8 px dot every 40 ms" "$bare_dot"
        fi
        if [ "$mode" = idle ]; then
            line "page $page, $shown" "$figures" "$floor"
        else
            line "page $page, $shown" "$figures"
        fi
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
