#!/usr/bin/env bash
# How long the real Release pendlow takes to quit: from SIGTERM (or the click on the popover's Quit
# button) to the process gone, several runs per situation, each a fresh start with a fresh data folder,
# and each quit checked to have saved the day (the day file holds the session of the window in front,
# ended). Settings as a user has them by default, with usage tracking switched on
# (isAppUsageTrackingEnabled=true, as in Settings), signed in to a loopback ClickUp (a running timer).
#
# Situations (one window in front each, tests/support/tools/pendlow_test_window):
#   - nothing in flight: a terminal (class "xterm"/"XTerm") in front;
#   - reads in flight: a Firefox window (class "Navigator"/"firefox") whose title names no tab of its
#     session, the profile holding the heavy session of bench_firefox_read_memory (1,500 tabs, about
#     11 MB of JSON, 8 MB of mozLz4; tests/support/tools/pendlow_firefox_session.cpp). Each quit comes while a
#     read runs: the session file is rewritten (a copy renamed over it, as Firefox writes it) and the
#     quit is asked the moment pendlow opens it (inotify). These rows capture every second
#     (windowTitleCaptureInterval=1), which only makes the reads come sooner after each rewrite;
#   - a read that never finishes: the same Firefox window, and Firefox's profiles.ini replaced by a FIFO
#     that this script's tool holds open as a writer and never writes: the quit is asked the moment
#     pendlow's read opens it, and the read then waits for as long as the process lives. A quit not
#     done in the bound (PENDLOW_QUIT_BOUND, default 5 s) counts as "> bound", and the process is then
#     killed (SIGKILL; the day file is checked all the same);
#   - a read that never ends: the session folder on a FUSE file system (pendlow-stalled-fs) that never
#     answers a read of the session file; the quit is asked once that read is held;
#   - the first two again with two busy loops per core beside pendlow (bash loops this script starts
#     and ends by their PIDs), every quit of them under that load;
#   - the Quit button: the popover opened from the tray icon (xdotool), then a click on Quit (XTest),
#     with nothing in flight and with a read in flight.
# The time is taken by bench/tools/pendlow_quit_timer.cpp: the kernel's pidfd of the process reports
# its end, so nothing polls. A run whose pendlow ends on its own before the quit (a crash) is shown
# with its status and last log lines and counted apart. Prints minimum, median and maximum per
# situation, how many quits saved the day, and the 1-min load average at the situation's start and
# end, with uptime before and after; target: every quit within 1 s, every quit saving the day; exits 1
# when a run missed it or crashed.
# Runs inside scripts/test-env.sh (its display, tray, session bus and keyring).
# Usage: quit-time.sh <build dir> [runs per situation, default 10]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
runs=${2:-10}
bound=${PENDLOW_QUIT_BOUND:-5}
target_ms=1000
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/loopback-session.sh
source "$here/scripts/loopback-session.sh"
quit_timer=$build_dir/bench/pendlow-quit-timer
heavy_firefox=$build_dir/tests/pendlow-firefox-session
test_window=$build_dir/tests/pendlow-test-window
for tool in "$quit_timer" "$heavy_firefox" "$test_window"; do
    [ -x "$tool" ] || loopback_fail "no $tool: build the bench targets (-DPENDLOW_BUILD_BENCH=ON) and the tests' tools"
done
[ "${PENDLOW_TEST_DESKTOP:-}" != xfce ] || loopback_fail "the Quit button is found in trayer's tray: run without PENDLOW_TEST_DESKTOP=xfce"

WINDOW_PID=""
BUSY_PIDS=()
FS_PID=""
STALLED_MOUNT=""
# stop_stalled_fs: ends the stalled file system of a run (it answers what it held with an error) and
# unmounts it.
stop_stalled_fs() {
    if [ -n "$FS_PID" ]; then
        kill -TERM "$FS_PID" 2>/dev/null || true
        wait "$FS_PID" 2>/dev/null || true
    fi
    FS_PID=""
    if [ -n "$STALLED_MOUNT" ] && mountpoint -q "$STALLED_MOUNT"; then
        fusermount3 -u -z "$STALLED_MOUNT" || true
    fi
}
cleanup() {
    set +e
    stop_stalled_fs
    local pid
    for pid in "${BUSY_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    [ -n "$WINDOW_PID" ] && kill "$WINDOW_PID" 2>/dev/null && wait "$WINDOW_PID" 2>/dev/null
    loopback_cleanup
}
trap cleanup EXIT

logged() { grep -q "$1" "$LOOPBACK_APP_LOG" 2>/dev/null; }

# Folders of the runs: one home (with the Firefox folder) and settings; a fresh data folder each run.
home="$LOOPBACK_DIR/home"
firefox="$home/.mozilla/firefox"
session_file="$firefox/p.default/sessionstore-backups/recovery.jsonlz4"
fresh_copy="$LOOPBACK_DIR/recovery.jsonlz4"
profiles_ini='[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n'
mkdir -p "$home"
"$heavy_firefox" "$firefox" whole >/dev/null || loopback_fail "cannot write the heavy Firefox session"
cp "$session_file" "$fresh_copy"

# front_window <instance> <class> <title>: that window in front (the one before it ended).
front_window() {
    if [ -n "$WINDOW_PID" ]; then
        kill "$WINDOW_PID" 2>/dev/null || true
        wait "$WINDOW_PID" 2>/dev/null || true
    fi
    "$test_window" "$@" >/dev/null &
    WINDOW_PID=$!
}

# start_busy_loops / stop_busy_loops: two busy loops per core.
start_busy_loops() {
    for _ in $(seq 1 $((2 * $(nproc)))); do
        bash -c 'while :; do :; done' &
        BUSY_PIDS+=($!)
    done
}
stop_busy_loops() {
    local pid
    for pid in "${BUSY_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    BUSY_PIDS=()
}

# open_popover_at_quit <pid>: opens the popover from the tray icon and sets quit_x, quit_y to the centre
# of its Quit button, the right end of the footer's last row; fails when the process ended meanwhile.
open_popover_at_quit() {
    local popover="" info
    read -r icon_x icon_y < <(tray_icon_centre)
    xdotool mousemove "$icon_x" "$icon_y" click 1
    for _ in $(seq 1 400); do
        popover=$(popover_window)
        [ -n "$popover" ] && break
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.05
    done
    [ -n "$popover" ] || loopback_fail "the popover did not open"
    info=$(xwininfo -id "$popover")
    read -r quit_x quit_y < <(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x + w - 44, y + h - 17}' <<<"$info")
}

# Firefox's profiles.ini as a regular file (a run with the FIFO leaves one in its place).
restore_profiles_ini() {
    printf '%b' "$profiles_ini" >"$firefox/profiles.ini.new"
    mv "$firefox/profiles.ini.new" "$firefox/profiles.ini"
}

# one_quit <app id> <quit: signal|click> [gate options of the timer]: starts pendlow on a fresh data
# folder, waits for its session of the window in front, quits it; sets quit_ms (">bound" in ms when it
# did not end within the bound, "ended" when it ended before the quit) and
# quit_saved (saved or not-saved).
one_quit() {
    local app=$1 how=$2 pid status click=() day
    shift 2
    restore_profiles_ini
    rm -rf "$LOOPBACK_DIR/data"
    mkdir -p "$LOOPBACK_DIR/data"
    if [ -n "$STALLED_MOUNT" ]; then
        # The session folder on a file system that never answers a read of the session file.
        "$build_dir/tests/pendlow-stalled-fs" "$STALLED_MOUNT" recovery.jsonlz4 "$fresh_copy" read \
            >"$LOOPBACK_DIR/fs.out" 2>"$LOOPBACK_DIR/fs.err" &
        FS_PID=$!
        until_true "the stalled file system was not mounted" 400 mountpoint -q "$STALLED_MOUNT"
    fi
    HOME="$home" XDG_DATA_HOME="$LOOPBACK_DIR/data" start_pendlow
    pid=$LOOPBACK_APP_PID
    until_true "no session for $app" 400 logged "Started session: $app"
    if [ -n "$STALLED_MOUNT" ]; then
        until_true "pendlow did not read the session file" 400 grep -q '^held read' "$LOOPBACK_DIR/fs.out"
    fi
    if [ "$how" = click ] && open_popover_at_quit "$pid"; then
        click=(--click "$quit_x" "$quit_y")
    fi
    # A session shorter than a second is not kept: the day file would have nothing to show.
    sleep 1.2
    status=0
    quit_ms=$("$quit_timer" "$pid" "$@" "${click[@]}" --timeout "$bound" --kill-after-timeout) || status=$?
    case $status in
    0) ;;
    3) quit_ms=">${bound}000" ;;
    4)
        # Ended on its own before the quit: a crash, whose status and last log lines are shown.
        wait "$pid" 2>/dev/null || status=$?
        quit_ms=ended
        echo "  pendlow ended before the quit ($app, $how) with status $status; its log ends:" >&2
        tail -3 "$LOOPBACK_APP_LOG" | sed 's/^/    /' >&2
        ;;
    *) loopback_fail "the quit could not be timed ($app, $how, $*)" ;;
    esac
    wait "$pid" 2>/dev/null || true
    LOOPBACK_APP_PID=""
    stop_stalled_fs
    day="$LOOPBACK_DIR/data/Pendlow/usage/$(date +%F).json"
    quit_saved=not-saved
    if grep -q "\"bundleIdentifier\":\"$app\"" "$day" 2>/dev/null && grep -q '"endTime":"' "$day"; then
        quit_saved=saved
    fi
}

missed=0
rows=()
# situation <label> <app id> <quit> [gate options]: runs the quits and keeps the row.
situation() {
    local label=$1 app=$2 how=$3 at_load times=() over=0 unsaved=0 ended=0 timing numeric=()
    shift 3
    at_load=$(load)
    for _ in $(seq 1 "$runs"); do
        one_quit "$app" "$how" "$@"
        timing=$quit_ms
        times+=("$timing")
        case $timing in
        ended)
            ended=$((ended + 1))
            continue
            ;;
        ">"*) over=$((over + 1)) ;;
        *)
            numeric+=("$timing")
            if awk -v t="$timing" -v l="$target_ms" 'BEGIN {exit !(t > l)}'; then
                over=$((over + 1))
            fi
            ;;
        esac
        [ "$quit_saved" = saved ] || unsaved=$((unsaved + 1))
    done
    # Over the runs that reached the quit; a run over the bound counts as the longest.
    local quits=$((runs - ended)) low="-" middle="-" high="-"
    if [ "${#numeric[@]}" -gt 0 ]; then
        low=$(printf '%s\n' "${numeric[@]}" | sort -g | head -1)
        high=$(printf '%s\n' "${numeric[@]}" | sort -g | tail -1)
    fi
    [ "$over" -gt 0 ] && [ "${#numeric[@]}" -lt "$quits" ] && high=">${bound}000"
    # The median (the lower middle one of an even number).
    if [ "$quits" -gt 0 ]; then
        middle=$(printf '%s\n' "${times[@]}" | grep -v '^ended$' | sed "s/^>.*/999999/" | sort -g |
            awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
        [ "$middle" = 999999 ] && middle=">${bound}000"
    fi
    local verdict=met note=""
    if [ "$over" -gt 0 ] || [ "$unsaved" -gt 0 ] || [ "$ended" -gt 0 ]; then
        verdict=missed
        missed=1
    fi
    local unended
    unended=$(printf '%s\n' "${times[@]}" | grep -c '^>' || true)
    [ "$over" -gt "$unended" ] && note="$((over - unended)) over 1 s"
    [ "$unended" -gt 0 ] && note="${note:+$note; }$unended not ended within ${bound} s (then killed)"
    [ "$ended" -gt 0 ] && note="${note:+$note; }$ended of $runs ended (crashed) before the quit"
    rows+=("$(printf '%-78s %9s %9s %9s  %6s  %-8s %-7s load %s–%s  %s' "$label" "$low" "$middle" "$high" \
        "$((quits - unsaved))/$quits" "≤ $target_ms" "$verdict" "$at_load" "$(load)" "$note")")
    echo "  $label: ${times[*]} ms (load $at_load)" >&2
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores; uptime: $(uptime))"
start_loopback_clickup
configure_pendlow isAppUsageTrackingEnabled=true
uptime_before=$(uptime)

front_window xterm XTerm "user@host: ~/plans"
situation "SIGTERM, nothing in flight (terminal in front)" XTerm signal
situation "Quit button, nothing in flight (terminal in front)" XTerm click

front_window Navigator firefox "Nothing saved yet - Mozilla Firefox"
configure_pendlow isAppUsageTrackingEnabled=true windowTitleCaptureInterval=1
situation "SIGTERM, heavy Firefox session read in flight (windowTitleCaptureInterval=1)" firefox signal \
    --after-open "$session_file" "$fresh_copy"
situation "Quit button, heavy Firefox session read in flight (same)" firefox click \
    --after-open "$session_file" "$fresh_copy"

start_busy_loops
front_window xterm XTerm "user@host: ~/plans"
configure_pendlow isAppUsageTrackingEnabled=true
situation "SIGTERM, nothing in flight, $((2 * $(nproc))) busy loops beside" XTerm signal
front_window Navigator firefox "Nothing saved yet - Mozilla Firefox"
configure_pendlow isAppUsageTrackingEnabled=true windowTitleCaptureInterval=1
situation "SIGTERM, heavy session read in flight, $((2 * $(nproc))) busy loops beside (interval 1 s)" firefox signal \
    --after-open "$session_file" "$fresh_copy"
stop_busy_loops

# The read that never finishes: profiles.ini a FIFO from each run's gate on.
situation "SIGTERM, a read that never finishes (profiles.ini a FIFO; interval 1 s)" firefox signal \
    --fifo-in-place-of "$firefox/profiles.ini"
restore_profiles_ini

# The read that never ends: the session file on a FUSE file system that holds its read back
# (tests/support/tools/pendlow_stalled_fs.cpp), as a network mount whose server went.
if [ -c /dev/fuse ] && [ -x "$build_dir/tests/pendlow-stalled-fs" ]; then
    STALLED_MOUNT="$firefox/p.default/sessionstore-backups"
    mv "$STALLED_MOUNT" "$LOOPBACK_DIR/backups-aside"
    mkdir -p "$STALLED_MOUNT"
    situation "SIGTERM, a read that never ends (the file system holds the read; interval 1 s)" firefox signal
    rmdir "$STALLED_MOUNT"
    mv "$LOOPBACK_DIR/backups-aside" "$STALLED_MOUNT"
    STALLED_MOUNT=""
else
    echo "  no FUSE here: the read held by a file system is not measured" >&2
fi
uptime_after=$(uptime)

echo
printf '%-78s %9s %9s %9s  %6s  %-8s %-7s %s\n' "quit to process gone, ms ($runs runs each)" minimum median maximum saved target "" \
    "1-min load (start–end)"
printf '%s\n' "${rows[@]}"
echo "uptime before: $uptime_before"
echo "uptime after:  $uptime_after"
exit "$missed"
