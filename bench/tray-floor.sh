#!/usr/bin/env bash
# Pendlow beside the floor of any Qt Widgets tray application, in one desktop and one run, with the
# settings a user has by default (the timer refreshed every 60 s, the active-timer toast shown at the
# start); a row measured with other settings names them. The floor, bench/tools/pendlow_bare_tray.cpp
# (a bare Qt 6 tray icon that swaps its image once a second, as the record dot does, with a 1 Hz
# tooltip and a 340 px window built on the first click), runs beside the Release pendlow, and every
# ratio comes from both over the same seconds, so that the load falls on both alike. A second floor,
# the same program with --toast, also shows at its start what the default active-timer toast costs (a
# 340 x 80 frameless window with the toast's three texts, 5 s, then deleted and the heap trimmed): the
# resident memory is judged against it, the bare floor printed beside. Every floor runs as pendlow does,
# without Qt's shared-memory image transfer (QT_XCB_NO_MITSHM=1, which pendlow sets for itself: with it,
# the X server answers each repaint with a completion event, a second wake-up).
#
# How it counts:
#   - CPU and wake-ups: `perf stat -e task-clock,context-switches -p PID` over the window, which counts
#     the whole process, threads that start or end inside the window included (a thread that ends, as
#     GIO's worker pool does after 15 s idle, keeps its count). Wake-ups are context switches (voluntary
#     and involuntary; an idle tray program is hardly ever preempted). The running timer with the
#     popover closed is counted over a longer window (60 s by default) for the wake-ups' ratio.
#   - Memory: resident (VmRSS) and private (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup:
#     what the process alone holds, without the pages of libraries and fonts it shares) of pendlow and
#     both floors, at the same moment, after the running-timer window.
#   - Start to tray icon: bench/tools/pendlow_tray_watch.cpp starts the program and takes the time from
#     its exec to the tray's ReparentNotify of its icon window (X events, nothing polls), median of
#     alternate starts of the two programs.
#   - Report window: bench/tools/pendlow_click_paint.cpp clicks "View Full Report" in the popover's
#     Activity tab with XTest and takes the time to the report window mapped and painted whole (DAMAGE
#     rectangles covering it: the first paint), and to the breakdown cards built after it (the finished
#     content: the Websites card's blue in the window).
#   - The heavy day's save peak and the heavy Firefox session read: bench_day_save_memory and
#     bench_firefox_read_memory of the build, when it has them, print "name: value KB (target ≤ N KB)"
#     lines, each shown as a row ("not built" otherwise).
#   - The heavy day (2,000 sessions, 20,000 captures, bench/tools/pendlow_heavy_day.cpp) and an empty day
#     run from the start in two more pendlow processes of their own data folders (usage tracking on, the
#     popover on its Activity tab: the only settings changed), beside the rest, for their first periodic
#     save (300 s after tracking starts): resident memory at start, after that save and after a report
#     window opened from the popover and closed; the GUI thread's CPU over the save (the GUI threads'
#     schedstat of both sampled every 50 ms around the heavy day file's rewrite, each less its idle
#     rate, the empty day's taken from the heavy day's: the encoding on the GUI thread; both refresh at
#     the same moments, and a refresh falling in that window is flagged).
# Prints each figure, the floor's, the ratio, the target met or missed and the 1-min load average, then
# the same as a Markdown table for docs/performance.md. Exits 1 when a target is missed and
# PENDLOW_BENCH_STRICT=1 (the targets hold on a quiet machine).
# Runs inside scripts/test-env.sh with its XEmbed tray (trayer), about 7 minutes.
# Usage: tray-floor.sh <build dir> [seconds per state, default 20] [starts, default 7]
#        [seconds of the wake-up window, default 60]
# PENDLOW_BENCH_CPU_WINDOWS (default 3): how many such windows the running timer's CPU is judged in, one
# after the other (the refreshes each held are named); the wake-ups are counted over the first.
# PENDLOW_BENCH_ONLY=start: only the start to tray icon (its row and each start's time), about 30 s.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
seconds=${2:-20}
starts=${3:-7}
wake_seconds=${4:-60}
# Windows of the running timer's CPU with the popover closed, one after the other.
cpu_windows=${PENDLOW_BENCH_CPU_WINDOWS:-3}
# The floors (and the tools) without MIT-SHM, as pendlow runs.
export QT_XCB_NO_MITSHM=1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/loopback-session.sh
source "$here/scripts/loopback-session.sh"
tools=$build_dir/bench
tray_watch=$tools/pendlow-tray-watch
click_paint=$tools/pendlow-click-paint
heavy_day=$tools/pendlow-heavy-day
for tool in "$bare_tray" "$tray_watch" "$click_paint" "$heavy_day"; do
    [ -x "$tool" ] || loopback_fail "no $tool: build the bench targets (-DPENDLOW_BUILD_BENCH=ON)"
done
[ "${PENDLOW_TEST_DESKTOP:-}" != xfce ] ||
    loopback_fail "the start is timed on the XEmbed tray's ReparentNotify: run without PENDLOW_TEST_DESKTOP=xfce"
command -v perf >/dev/null || loopback_fail "perf is needed (linux-perf, scripts/install-deps.sh test)"
bare_instance=$(basename "$bare_tray")
toast_instance=pendlow-toast-floor
TOAST_PID=""
save_sampler=""
missed=0
rows=()

# The two day instances (heavy and empty): their processes, folders and their own loopback ClickUp.
DAY_SERVER_PID=""
declare -A DAY_PID
extra_cleanup() {
    set +e
    local name
    for name in "${!DAY_PID[@]}"; do
        kill "${DAY_PID[$name]}" 2>/dev/null && wait "${DAY_PID[$name]}" 2>/dev/null
    done
    [ -n "$DAY_SERVER_PID" ] && kill "$DAY_SERVER_PID" 2>/dev/null && wait "$DAY_SERVER_PID" 2>/dev/null
    [ -n "$TOAST_PID" ] && kill "$TOAST_PID" 2>/dev/null && wait "$TOAST_PID" 2>/dev/null
    [ -n "$save_sampler" ] && kill "$save_sampler" 2>/dev/null && wait "$save_sampler" 2>/dev/null
    loopback_cleanup
}
trap extra_cleanup EXIT

now_s() { printf '%s' "$EPOCHREALTIME"; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
# Private_Clean + Private_Dirty in kB: the pages this process alone holds.
private_kb() { awk '/^Private_(Clean|Dirty):/ {kb += $2} END {print kb}' "/proc/$1/smaps_rollup"; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# perf_counts <pid> <seconds> <file>: task-clock ms and context switches of the whole process.
perf_counts() {
    perf stat -x, -e task-clock,context-switches -p "$1" -- sleep "$2" 2>"$3" >/dev/null || true
}
# measure_pair <seconds>: sets app_cpu app_wakeups bare_cpu bare_wakeups measured_load; and toast_cpu
# toast_wakeups over the same seconds while the toast floor runs.
measure_pair() {
    local s=$1 p3=""
    measured_load=$(load)
    perf_counts "$LOOPBACK_APP_PID" "$s" "$LOOPBACK_DIR/perf-app" &
    local p1=$!
    perf_counts "$BARE_PID" "$s" "$LOOPBACK_DIR/perf-bare" &
    local p2=$!
    if [ -n "$TOAST_PID" ]; then
        perf_counts "$TOAST_PID" "$s" "$LOOPBACK_DIR/perf-toast" &
        p3=$!
    fi
    wait "$p1" "$p2" $p3
    read -r app_cpu app_wakeups < <(perf_rates "$LOOPBACK_DIR/perf-app" "$s")
    read -r bare_cpu bare_wakeups < <(perf_rates "$LOOPBACK_DIR/perf-bare" "$s")
    if [ -n "$TOAST_PID" ]; then
        read -r toast_cpu toast_wakeups < <(perf_rates "$LOOPBACK_DIR/perf-toast" "$s")
    fi
}
perf_rates() {
    awk -F, -v s="$2" '$3 == "task-clock" {ms = $1} $3 == "context-switches" {cs = $1}
        END {printf "%.3f %.2f\n", ms / (10 * s), cs / s}' "$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else printf "-"}'; }

# row <label> <pendlow> <floor or -> <unit> <target kind: ratio|max|none> <target value> <load>
row() {
    local label=$1 app=$2 bare=$3 unit=$4 kind=$5 limit=$6 at_load=$7 r="-" verdict="" target="-"
    [ "$bare" != - ] && r=$(ratio "$app" "$bare")
    case $kind in
    ratio)
        target="≤ ${limit}×"
        verdict=$(awk -v r="$r" -v t="$limit" 'BEGIN {print (r != "-" && r <= t) ? "met" : "missed"}') ;;
    max)
        target="≤ $limit $unit"
        verdict=$(awk -v a="$app" -v t="$limit" 'BEGIN {print (a != "" && a != "-" && a <= t) ? "met" : "missed"}') ;;
    esac
    case $app in "not measured" | "not built") verdict=$app ;; esac
    [ "$verdict" = missed ] && missed=1
    local shown_app="$app $unit" shown_bare="-"
    case $app in "not measured" | "not built") shown_app=$app ;; esac
    [ "$bare" != - ] && shown_bare="$bare $unit"
    printf '%-58s %14s %12s %7s  %-10s %-12s load %s\n' "$label" "$shown_app" "$shown_bare" \
        "$([ "$r" = - ] && echo - || echo "${r}×")" "$target" "$verdict" "$at_load"
    rows+=("| $label | $shown_app | $shown_bare | $([ "$r" = - ] && echo - || echo "${r}×") | $target | $verdict | $at_load |")
}

bare_window() { viewable_window "$bare_instance" 340; }
wait_for() {
    local what=$1
    for _ in $(seq 1 400); do
        [ -n "$($what)" ] && return 0
        sleep 0.05
    done
    loopback_fail "$what did not appear"
}
click_at() {
    xdotool mousemove "$1" "$2"
    xdotool click 1
}

# timed_start <instance> <variable for the pid> <program> [args]: starts the program through the tray
# watcher; sets icon_ms to its start to tray icon, in milliseconds. A start whose icon the tray has not
# embedded within 20 s (seen now and then from trayer, under load) is ended and made again, and counted.
retried_starts=0
timed_start() {
    local instance=$1 pid_var=$2 result="$LOOPBACK_DIR/icon-$1" attempt pid
    shift 2
    for attempt in 1 2 3; do
        # The watcher removes the former result too, but only once it runs: until then the loop below
        # would read the former start's time.
        rm -f "$result"
        "$tray_watch" "$instance" "$result" "$@" >/dev/null 2>&1 &
        pid=$!
        printf -v "$pid_var" '%s' "$pid"
        for _ in $(seq 1 400); do
            [ -s "$result" ] && break
            sleep 0.05
        done
        icon_ms=$(cat "$result" 2>/dev/null || echo timeout)
        [ -n "$icon_ms" ] && [ "$icon_ms" != timeout ] && return 0
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        retried_starts=$((retried_starts + 1))
        sleep 1
    done
    loopback_fail "$instance: its tray icon was not embedded in three starts"
}
start_bare() {
    "$bare_tray" >/dev/null 2>&1 &
    BARE_PID=$!
}
stop_bare() {
    kill "$BARE_PID" 2>/dev/null || true
    wait "$BARE_PID" 2>/dev/null || true
    BARE_PID=""
}

# ---- Start to tray icon: alternate starts, so that a change of load falls on both. Sets app_starts and
# bare_starts (each start's milliseconds), their medians app_start and bare_start, and start_load.
measure_starts() {
    start_loopback_clickup --entries 200
    configure_pendlow
    # The timed starts exec pendlow from the watcher: the address goes through the environment.
    export PENDLOW_CLICKUP_API_URL="http://127.0.0.1:$LOOPBACK_PORT/api/v2"
    app_starts=()
    bare_starts=()
    start_load=$(load)
    for _ in $(seq 1 "$starts"); do
        timed_start "$bare_instance" BARE_PID "$bare_tray"
        bare_starts+=("$icon_ms")
        stop_bare
        # Each start as long after the other's icon left the tray (trayer lays its icons out anew).
        sleep 0.3
        : >"$LOOPBACK_REQUESTS"
        timed_start pendlow LOOPBACK_APP_PID "$build_dir/pendlow"
        app_starts+=("$icon_ms")
        wait_for_entry_fetches 1
        stop_pendlow
        sleep 0.3
    done
    app_start=$(median "${app_starts[@]}")
    bare_start=$(median "${bare_starts[@]}")
    echo "starts to tray icon (ms), pendlow: ${app_starts[*]}; floor: ${bare_starts[*]}"
}

# PENDLOW_BENCH_ONLY=start: the start row alone, about half a minute, without the day instances that
# otherwise idle beside the timed starts.
if [ "${PENDLOW_BENCH_ONLY:-}" = start ]; then
    echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
    measure_starts
    row "start to tray icon, X events (median of $starts)" "$app_start" "$bare_start" ms ratio 1.3 "$start_load"
    [ "$retried_starts" = 0 ] || echo "starts made again (icon not embedded within 20 s): $retried_starts"
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
    if [ "$missed" = 1 ] && [ "${PENDLOW_BENCH_STRICT:-0}" = 1 ]; then
        exit 1
    fi
    exit 0
fi

# ---- The heavy and the empty day: started first, they run beside everything else for their first save.
day_root="$LOOPBACK_DIR/days"
day_port_file="$day_root/port"
day_requests="$day_root/requests.log"
mkdir -p "$day_root"
printf '%s\n' pk_loopback_0123456789 | "$build_dir/tests/pendlow-test-keyring" set clickup-api-token ||
    loopback_fail "cannot store the token"
"$build_dir/tests/pendlow-fake-clickup" --port-file "$day_port_file" --log "$day_requests" --entries 200 &
DAY_SERVER_PID=$!
for _ in $(seq 1 100); do
    [ -s "$day_port_file" ] && break
    sleep 0.05
done
[ -s "$day_port_file" ] || loopback_fail "the day instances' loopback ClickUp did not start"
day_port=$(tr -d '[:space:]' <"$day_port_file")
declare -A DAY_START DAY_FOLDER
start_day() {
    local name=$1 folder="$day_root/$1"
    mkdir -p "$folder/config/Pendlow" "$folder/data"
    printf '[General]\nteamId=9001\nisAppUsageTrackingEnabled=true\nselectedContentTab=activity\n' \
        >"$folder/config/Pendlow/Pendlow.conf"
    if [ "$name" = heavy ]; then
        XDG_DATA_HOME="$folder/data" "$heavy_day" >/dev/null || loopback_fail "cannot write the heavy day"
    fi
    DAY_FOLDER[$name]=$folder
    DAY_START[$name]=$(now_s)
    XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" RESOURCE_NAME="pendlow-$name" \
        PENDLOW_CLICKUP_API_URL="http://127.0.0.1:$day_port/api/v2" "$build_dir/pendlow" \
        >"$folder/pendlow.log" 2>&1 &
    DAY_PID[$name]=$!
}
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
start_day heavy
start_day empty
day_file="${DAY_FOLDER[heavy]}/data/Pendlow/usage/$(date +%Y-%m-%d).json"
# Resident memory 30 s after each start (after the start-up's heap trim at 5 s and the toast's seconds).
for name in heavy empty; do
    (sleep 30 && { process_rss_kb "${DAY_PID[$name]}"; load; } >"$day_root/rss-start-$name") &
done
# The GUI threads' CPU time (the schedstat of the thread whose id is the PID) of both day instances and
# the heavy day file's time, every 50 ms from 285 s after the start until 1 s after the file is rewritten
# (at most 345 s).
save_samples="$day_root/save-samples"
(
    heavy=${DAY_PID[heavy]}
    empty=${DAY_PID[empty]}
    sleep 285
    before=$(stat -c %.3Y "$day_file" 2>/dev/null || echo 0)
    rewritten=""
    end=$(awk -v t="${DAY_START[heavy]}" 'BEGIN {printf "%.3f", t + 345}')
    while awk -v n="$EPOCHREALTIME" -v e="$end" 'BEGIN {exit !(n < e)}'; do
        read -r heavy_cpu _ <"/proc/$heavy/task/$heavy/schedstat" || break
        read -r empty_cpu _ <"/proc/$empty/task/$empty/schedstat" || break
        mtime=$(stat -c %.3Y "$day_file" 2>/dev/null || echo 0)
        echo "$EPOCHREALTIME $heavy_cpu $empty_cpu $mtime $(grep -c 'time_entries?' "$day_requests")"
        if [ -z "$rewritten" ] && [ "$mtime" != "$before" ]; then
            rewritten=$EPOCHREALTIME
        fi
        if [ -n "$rewritten" ] && awk -v n="$EPOCHREALTIME" -v r="$rewritten" 'BEGIN {exit !(n > r + 1)}'; then
            break
        fi
        sleep 0.05
    done
) >"$save_samples" 2>/dev/null &
save_sampler=$!

# Their icons in the tray first: the timed starts below do not dock beside them.
tray_icon_centre pendlow-heavy >/dev/null
tray_icon_centre pendlow-empty >/dev/null

measure_starts

# ---- A running timer and 200 entries, the defaults; the three programs idle side by side (the toast
# floor started with pendlow, both showing their toast at the start).
start_bare
tray_icon_centre "$bare_instance" >/dev/null
: >"$LOOPBACK_REQUESTS"
RESOURCE_NAME=$toast_instance "$bare_tray" --toast >/dev/null 2>&1 &
TOAST_PID=$!
PENDLOW_CLICKUP_API_URL="http://127.0.0.1:$LOOPBACK_PORT/api/v2" "$build_dir/pendlow" >"$LOOPBACK_APP_LOG" 2>&1 &
LOOPBACK_APP_PID=$!
# Every icon in the tray before any is placed: each one docked moves the others.
tray_icon_centre >/dev/null
tray_icon_centre "$toast_instance" >/dev/null
read -r icon_x icon_y < <(tray_icon_centre)
read -r bare_x bare_y < <(tray_icon_centre "$bare_instance")
wait_for_entry_fetches 1
# Past both toasts (5 s each) and their clean-up.
sleep 10
# Three windows one after the other (cpu_windows): the CPU judged in each, the wake-ups over the first.
closed_windows=()
for window in $(seq 1 "$cpu_windows"); do
    measure_pair "$wake_seconds"
    if [ "$window" = 1 ]; then
        closed=("$app_cpu" "$bare_cpu" "$app_wakeups" "$bare_wakeups" "$measured_load" "$toast_cpu" "$toast_wakeups")
    fi
    closed_windows+=("$app_cpu $bare_cpu $measured_load $(grep -c 'time_entries?' "$LOOPBACK_REQUESTS")")
done
rss_app=$(process_rss_kb "$LOOPBACK_APP_PID")
rss_bare=$(process_rss_kb "$BARE_PID")
rss_toast=$(process_rss_kb "$TOAST_PID")
private_app=$(private_kb "$LOOPBACK_APP_PID")
private_bare=$(private_kb "$BARE_PID")
private_toast=$(private_kb "$TOAST_PID")
rss_load=$(load)
kill "$TOAST_PID" 2>/dev/null || true
wait "$TOAST_PID" 2>/dev/null || true
TOAST_PID=""
# Its icon gone, the tray moves the others.
sleep 1
read -r icon_x icon_y < <(tray_icon_centre)
read -r bare_x bare_y < <(tray_icon_centre "$bare_instance")

# The floor's window first: the popover closes at a click outside it.
click_at "$bare_x" "$bare_y"
wait_for bare_window
click_at "$icon_x" "$icon_y"
wait_for popover_window
sleep 2
measure_pair "$seconds"
opened=("$app_cpu" "$bare_cpu" "$app_wakeups" "$bare_wakeups" "$measured_load")
[ -n "$(popover_window)" ] || loopback_fail "the popover closed during the measurement"
[ -n "$(bare_window)" ] || loopback_fail "the floor's window closed during the measurement"
stop_pendlow
click_at "$bare_x" "$bare_y"

# ---- No timer running: the reminders pulse (rows with the settings that hold each state still).
kill "$LOOPBACK_SERVER_PID" && wait "$LOOPBACK_SERVER_PID" 2>/dev/null || true
rm -f "$LOOPBACK_DIR/port"
start_loopback_clickup --no-timer
measure_no_timer() {
    local name=$1
    shift
    configure_pendlow "$@"
    : >"$LOOPBACK_REQUESTS"
    start_pendlow
    tray_icon_centre >/dev/null
    wait_for_entry_fetches 1
    [ "$name" = panel ] && wait_for panel_window
    sleep 3
    measure_pair "$seconds"
    if [ "$name" = panel ] && [ -z "$(panel_window)" ]; then
        loopback_fail "the no-timer panel closed during the measurement"
    fi
    stop_pendlow
}
measure_no_timer panel alertAutoDismissSeconds=86400
panel=("$app_cpu" "$bare_cpu" "$app_wakeups" "$bare_wakeups" "$measured_load")
measure_no_timer icon useFloatingAlert=false
icon=("$app_cpu" "$bare_cpu" "$app_wakeups" "$bare_wakeups" "$measured_load")
stop_bare

rss_of_day() { process_rss_kb "${DAY_PID[$1]}"; }
# ---- The day instances: after their first periodic save, then after a report window opened and closed.
wait "$save_sampler" || true
save_sampler=""
save_load=$(load)
# The GUI thread's part of the save: the heavy day's GUI-thread CPU over [rewrite - 1.5 s, rewrite + 0.5 s]
# less its rate before that window, less the same of the empty day over the same seconds (both refresh
# at the same moments, 60 s apart from their start: a refresh in the window falls on both); "refresh"
# when one fell inside the window.
read -r save_ms save_refresh < <(awk -v before="$(head -1 "$save_samples" | cut -d' ' -f4)" '
    {t[NR] = $1; h[NR] = $2; e[NR] = $3; m[NR] = $4; q[NR] = $5}
    END {
        for (i = 1; i <= NR; i++) if (m[i] != before) {r = t[i]; break}
        if (r == "") {print "not-measured -"; exit}
        for (i = 1; i <= NR; i++) {
            if (t[i] < r - 1.5) {b = i; continue}
            if (t[i] <= r + 0.5) z = i
        }
        if (b == "" || b < 2 || z == "") {print "not-measured -"; exit}
        span = t[z] - t[b]
        heavy = (h[z] - h[b]) - (h[b] - h[1]) / (t[b] - t[1]) * span
        empty = (e[z] - e[b]) - (e[b] - e[1]) / (t[b] - t[1]) * span
        printf "%.2f %s\n", (heavy - empty) / 1e6, (q[z] > q[b]) ? "refresh" : "-"
    }' "$save_samples" || true)
if [ "${save_ms:-not-measured}" = not-measured ]; then
    save_ms="not measured"
    save_refresh=-
    echo "TODO: the save's part on the GUI thread: not measured (no rewrite of the heavy day file seen 285-345 s after its start)"
fi
rss_save_heavy=$(rss_of_day heavy)
rss_save_empty=$(rss_of_day empty)

# open_report <name>: opens the popover of that instance (its Activity tab), clicks "View Full Report"
# and times it to the report window's first paint and to its breakdown cards built (the Websites card's
# blue in the window); then closes the report and the popover.
websites_blue=007aff
report_ms="not measured"
report_cards_ms="not measured"
open_report() {
    local name=$1 instance="pendlow-$1" x y popover middle_x middle_y button button_x button_y report timing
    read -r x y < <(tray_icon_centre "$instance")
    click_at "$x" "$y"
    for _ in $(seq 1 400); do
        popover=$(viewable_window "$instance" 340)
        [ -n "$popover" ] && break
        sleep 0.05
    done
    [ -n "$popover" ] || loopback_fail "the $name day's popover did not open"
    # The report button closes the Activity tab's list, below the fold on the heavy day: the wheel
    # scrolls the list down over its middle, as a user does. The button's symbol and text are the tab's
    # purple, its lowest purple item.
    sleep 1
    read -r middle_x middle_y < <(xwininfo -id "$popover" | window_centre)
    xdotool mousemove "$middle_x" "$middle_y"
    xdotool click --repeat 20 --delay 20 5
    button=""
    for _ in $(seq 1 20); do
        sleep 0.5
        button=$("$click_paint" --find "$popover" af52de) && break
    done
    [ -n "$button" ] || loopback_fail "no \"View Full Report\" in the $name day's popover"
    read -r button_x button_y <<<"$button"
    report_load=$(load)
    if [ "$name" = heavy ]; then
        # The empty day has no Websites card to wait for.
        timing=$("$click_paint" "$instance" 400 "$button_x" "$button_y" 30 "$websites_blue") ||
            loopback_fail "the heavy day's report window was not painted with its breakdown cards"
        report_ms=$(awk '{printf "%.0f", $2}' <<<"$timing")
        report_cards_ms=$(awk '{printf "%.0f", $3}' <<<"$timing")
    else
        "$click_paint" "$instance" 400 "$button_x" "$button_y" 30 >/dev/null ||
            loopback_fail "the $name day's report window was not painted"
    fi
    sleep 2
    for report in $(xwininfo -root -children 2>/dev/null | awk -v want="(\"$instance\" " 'index($0, want) {print $1}'); do
        xwininfo -id "$report" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        [ "$report" = "$popover" ] && continue
        "$click_paint" --close "$report"
    done
    if [ -n "$(viewable_window "$instance" 340)" ]; then
        click_at "$x" "$y"
    fi
}
open_report heavy
open_report empty
# The closed windows are freed and the heap given back 10 s after the last one closed.
sleep 13
rss_closed_heavy=$(rss_of_day heavy)
rss_closed_empty=$(rss_of_day empty)
closed_load=$(load)
read -r rss_start_heavy start_heavy_load <<<"$(tr '\n' ' ' <"$day_root/rss-start-heavy")"
read -r rss_start_empty _ <<<"$(tr '\n' ' ' <"$day_root/rss-start-empty")"

plus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (a - b) / 1024}'; }

# ---- The heavy day's save and the heavy Firefox session read, each in a bench program of its own that
# prints "name: value KB (target ≤ N KB)" lines; run one after the other, nothing else of this script
# running. memory_rows holds "label|value|target|load" for each line; without the program, a row "not
# built" for each "label|target" given.
memory_rows=()
memory_bench() {
    local program=$build_dir/bench/$1 at_load output line
    shift
    if [ ! -x "$program" ]; then
        local label
        for label in "$@"; do
            memory_rows+=("${label%|*}|not built|${label##*|}|$(load)")
        done
        return
    fi
    at_load=$(load)
    output=$("$program" 2>/dev/null) || echo "$program failed" >&2
    while IFS= read -r line; do
        memory_rows+=("$(sed -E 's/^(.*): ([0-9.]+) KB \(target ≤ ([0-9.]+) KB\).*$/\1|\2|\3/' <<<"$line")|$at_load")
    done < <(grep -E '^.*: [0-9.]+ KB \(target ≤ [0-9.]+ KB\)' <<<"$output")
}
memory_bench bench_day_save_memory "heavy day's save: peak over the moment before|1024"
memory_bench bench_firefox_read_memory "heavy Firefox session read: peak|24576" \
    "heavy Firefox session read: after|1024"

echo
printf '%-58s %14s %12s %7s  %-10s %-12s %s\n' "figure (over ${seconds} s each unless named)" pendlow floor ratio target "" "1-min load"
refreshes_before=1
for window in $(seq 1 "$cpu_windows"); do
    read -r window_app window_bare window_load refreshes <<<"${closed_windows[$((window - 1))]}"
    row "running timer: CPU, popover closed (${wake_seconds} s, window $window of $cpu_windows, $((refreshes - refreshes_before)) refresh)" \
        "$window_app" "$window_bare" % ratio 1.3 "$window_load"
    refreshes_before=$refreshes
done
row "running timer: wake-ups a second, popover closed (${wake_seconds} s)" "${closed[2]}" "${closed[3]}" /s ratio 1.2 "${closed[4]}"
row "  the same beside the toast floor" "${closed[2]}" "${closed[6]}" /s none - "${closed[4]}"
row "running timer: CPU, popover open" "${opened[0]}" "${opened[1]}" % ratio 1.5 "${opened[4]}"
row "running timer: wake-ups a second, popover open" "${opened[2]}" "${opened[3]}" /s none - "${opened[4]}"
row "running timer: RSS beside the toast floor, popover never opened" "$(mb "$rss_app")" "$(mb "$rss_toast")" MB ratio 1.4 "$rss_load"
row "  the same beside the bare floor" "$(mb "$rss_app")" "$(mb "$rss_bare")" MB none - "$rss_load"
row "running timer: private memory beside the toast floor" "$(mb "$private_app")" "$(mb "$private_toast")" MB none - "$rss_load"
row "  the same beside the bare floor" "$(mb "$private_app")" "$(mb "$private_bare")" MB none - "$rss_load"
row "start to tray icon, X events (median of $starts)" "$app_start" "$bare_start" ms ratio 1.3 "$start_load"
row "no timer, panel pulsing: CPU (alertAutoDismissSeconds=86400)" "${panel[0]}" "${panel[1]}" % max 0.3 "${panel[4]}"
row "no timer, panel pulsing: wake-ups a second (same)" "${panel[2]}" "${panel[3]}" /s none - "${panel[4]}"
row "no timer, icon pulsing: CPU (useFloatingAlert=false)" "${icon[0]}" "${icon[1]}" % max 0.12 "${icon[4]}"
row "no timer, icon pulsing: wake-ups a second (same)" "${icon[2]}" "${icon[3]}" /s none - "${icon[4]}"
row "heavy day over an empty day, at start (tracking on)" "$(plus "$rss_start_heavy" "$rss_start_empty")" - MB max 6 "$start_heavy_load"
row "heavy day over an empty day, after the first save" "$(plus "$rss_save_heavy" "$rss_save_empty")" - MB max 6 "$save_load"
row "heavy day over an empty day, after a report closed" "$(plus "$rss_closed_heavy" "$rss_closed_empty")" - MB max 6 "$closed_load"
save_label="heavy day: the save's part on the GUI thread (CPU, less the empty day's)"
[ "$save_refresh" = refresh ] && save_label="$save_label, a refresh in the window"
row "$save_label" "$save_ms" - ms max 2 "$save_load"
# The report's targets hold on a quiet machine: judged at load ≤ 4 only.
report_ok=$(awk -v l="$report_load" 'BEGIN {print (l <= 4) ? 1 : 0}')
report_row() {
    if [ "$report_ok" = 1 ]; then
        row "heavy day: \"View Full Report\" click to $1" "$2" - ms max "$3" "$report_load"
    else
        row "heavy day: \"View Full Report\" click to $1 (load > 4: not judged)" "$2" - ms none - "$report_load"
    fi
}
report_row "first paint" "$report_ms" 150
report_row "breakdown cards built" "$report_cards_ms" 200
for memory_row in "${memory_rows[@]}"; do
    IFS='|' read -r label value limit at_load <<<"$memory_row"
    row "$label" "$value" - KB max "$limit" "$at_load"
done
echo "heavy day RSS: at start $(mb "$rss_start_heavy") MB, after the save $(mb "$rss_save_heavy") MB, after a report closed $(mb "$rss_closed_heavy") MB (empty day: $(mb "$rss_start_empty"), $(mb "$rss_save_empty"), $(mb "$rss_closed_empty") MB)"
[ "$retried_starts" = 0 ] || echo "starts made again (icon not embedded within 20 s): $retried_starts"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "Markdown (docs/performance.md):"
echo
echo "| figure | pendlow | floor | ratio | target | | 1-min load |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"

if [ "$missed" = 1 ] && [ "${PENDLOW_BENCH_STRICT:-0}" = 1 ]; then
    exit 1
fi
exit 0
