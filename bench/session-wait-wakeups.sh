#!/usr/bin/env bash
# What a browser window waiting for its session file costs: the wake-ups a second of the real Release
# pendlow while a Chromium window whose address the session files cannot give stays in front, beside
# the same binary with a terminal window in front, over the same seconds of one run. Settings as a user
# has them by default, with usage tracking switched on (isAppUsageTrackingEnabled=true, as in Settings)
# and signed in to a loopback ClickUp (a running timer); nothing else differs between the two.
#
# The pairing: each instance has an X display of its own (Xvfb, with its own XEmbed tray, trayer), on
# which one window stays in front (tests/support/tools/pendlow_test_window: it sets _NET_ACTIVE_WINDOW),
# and folders of its own (settings, data, runtime, home). Both have the same Chromium profile, made from
# the real Chromium 156 session files the tests use (tests/platform/browsers/fixtures, see its README;
# PENDLOW_CHROMIUM_FIXTURES names another folder of them): the front window of class "chromium"/"Chromium" stands at 0,0, 200 x 100, where
# no window of those files stands, and its title names no page, so the capture finds no address and the
# capture service waits for the browser to rewrite its files. The other display's window is of class
# "xterm"/"XTerm". Both instances start together and are measured together: what the start costs, the
# refreshes and the load fall on both alike.
#
# How it counts: as bench/tray-floor.sh does, `perf stat -e task-clock,context-switches -p PID` over the
# window (the whole process, threads that start or end inside it included); wake-ups are context
# switches. The X server of each display (its Xvfb) is counted the same way over the same seconds.
# After the window both instances are ended (SIGTERM) and their day files checked: the Chromium session
# recorded without an address (else the pairing did not measure a waiting window) and the terminal's.
# Prints a row per figure in the style of tray-floor.sh (figure, floor, ratio, target, load) and the
# load before and after. Target: pendlow with the waiting window in front at most 1.2x the wake-ups of
# pendlow with the terminal in front; exits 1 when it is missed.
# Runs inside scripts/test-env.sh (its session bus and keyring; the displays are the script's own).
# Usage: session-wait-wakeups.sh <build dir> [seconds of the window, default 60]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${PENDLOW_CHROMIUM_FIXTURES:-$here/tests/platform/browsers/fixtures}
target=1.2
# shellcheck source=../scripts/loopback-session.sh
source "$here/scripts/loopback-session.sh"
command -v perf >/dev/null || loopback_fail "perf is needed (linux-perf, scripts/install-deps.sh test)"
[ -f "$fixtures/Session_two-windows" ] || loopback_fail "no Chromium 156 session files in $fixtures"
test_window=$build_dir/tests/pendlow-test-window
[ -x "$test_window" ] || loopback_fail "no $test_window: build the tests' tools"

# Everything this script starts, by name of its side (waiting, terminal): ended by PID at the exit.
declare -A XVFB_PID TRAYER_PID WINDOW_PID APP_PID DISPLAY_OF
NUDGE_PID=""
cleanup() {
    set +e
    local side pid
    [ -n "$NUDGE_PID" ] && kill "$NUDGE_PID" 2>/dev/null && wait "$NUDGE_PID" 2>/dev/null
    for side in "${!APP_PID[@]}"; do
        pid=${APP_PID[$side]}
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    for side in "${!WINDOW_PID[@]}"; do
        kill "${WINDOW_PID[$side]}" 2>/dev/null && wait "${WINDOW_PID[$side]}" 2>/dev/null
    done
    for side in "${!TRAYER_PID[@]}"; do
        kill "${TRAYER_PID[$side]}" 2>/dev/null && wait "${TRAYER_PID[$side]}" 2>/dev/null
    done
    for side in "${!XVFB_PID[@]}"; do
        kill "${XVFB_PID[$side]}" 2>/dev/null && wait "${XVFB_PID[$side]}" 2>/dev/null
    done
    loopback_cleanup
}
trap cleanup EXIT

on_display() {
    local side=$1
    shift
    DISPLAY=${DISPLAY_OF[$side]} "$@"
}

# start_display <side>: an Xvfb of its own (its number from -displayfd) with trayer docked on it.
start_display() {
    local side=$1 file="$LOOPBACK_DIR/display-$1"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$file" >"$LOOPBACK_DIR/xvfb-$side.log" 2>&1 &
    XVFB_PID[$side]=$!
    until_true "Xvfb of the $side side did not start" 200 test -s "$file"
    DISPLAY_OF[$side]=":$(tr -d '[:space:]' <"$file")"
    until_true "the $side display does not answer" 200 on_display "$side" xwininfo -root >/dev/null 2>&1
    DISPLAY=${DISPLAY_OF[$side]} trayer --edge top --align right --widthtype request --height 32 \
        >"$LOOPBACK_DIR/trayer-$side.log" 2>&1 &
    TRAYER_PID[$side]=$!
    until_true "trayer did not start on the $side display" 200 tray_panel "$side"
}
tray_panel() { on_display "$1" xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; }
# Whether pendlow's icon is docked in the side's tray.
icon_docked() {
    local panel
    panel=$(on_display "$1" xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ {print $1; exit}')
    [ -n "$panel" ] && on_display "$1" xwininfo -tree -id "$panel" 2>/dev/null | grep -q '("pendlow" "Pendlow")'
}
# Whether pendlow shows a top-level window on the side's display other than its tray icon (the start's
# active-timer toast).
shows_window() {
    local id
    for id in $(on_display "$1" xwininfo -root -children 2>/dev/null | awk '/\("pendlow" "Pendlow"\)/ {print $1}'); do
        on_display "$1" xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}
logged() { grep -q "$2" "$LOOPBACK_DIR/$1/pendlow.log" 2>/dev/null; }
not() { ! "$@"; }

# start_instance <side> <instance> <class> <title>: the side's front window, then pendlow in folders of
# its own, with the Chromium profile in its configuration folder.
start_instance() {
    local side=$1 home="$LOOPBACK_DIR/$1"
    mkdir -p "$home/config/Pendlow" "$home/config/chromium/Default/Sessions" "$home/data" "$home/runtime" "$home/home"
    chmod 700 "$home/runtime"
    # The two-window file written last: Chromium reads the newest file of a profile.
    cp "$fixtures/Session_front-alpha" "$fixtures/Session_second" "$fixtures/Session_two-windows" \
        "$home/config/chromium/Default/Sessions/"
    touch -d '-2 minutes' "$home/config/chromium/Default/Sessions/Session_front-alpha" \
        "$home/config/chromium/Default/Sessions/Session_second"
    printf '[General]\nteamId=9001\nisAppUsageTrackingEnabled=true\n' >"$home/config/Pendlow/Pendlow.conf"
    DISPLAY=${DISPLAY_OF[$side]} "$test_window" "$2" "$3" "$4" >/dev/null &
    WINDOW_PID[$side]=$!
    HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        DISPLAY=${DISPLAY_OF[$side]} PENDLOW_CLICKUP_API_URL="http://127.0.0.1:$LOOPBACK_PORT/api/v2" \
        "$build_dir/pendlow" >"$home/pendlow.log" 2>&1 &
    APP_PID[$side]=$!
}

# perf_counts <pid> <seconds> <file>: task-clock ms and context switches of the whole process.
perf_counts() {
    perf stat -x, -e task-clock,context-switches -p "$1" -- sleep "$2" 2>"$3" >/dev/null || true
}
# perf_rates <file> <seconds>: "CPU % wake-ups/s".
perf_rates() {
    awk -F, -v s="$2" '$3 == "task-clock" {ms = $1} $3 == "context-switches" {cs = $1}
        END {if (cs == "" || ms == "") exit 1; printf "%.3f %.2f\n", ms / (10 * s), cs / s}' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else printf "-"}'; }
missed=0
# row <label> <figure> <floor> <unit> <ratio target or -> <load>
row() {
    local label=$1 app=$2 floor=$3 unit=$4 limit=$5 at_load=$6 r verdict="" shown_target="-"
    r=$(ratio "$app" "$floor")
    if [ "$limit" != - ]; then
        shown_target="≤ ${limit}×"
        verdict=$(awk -v r="$r" -v t="$limit" 'BEGIN {print (r != "-" && r <= t) ? "met" : "missed"}')
        [ "$verdict" = missed ] && missed=1
    fi
    printf '%-72s %12s %12s %7s  %-8s %-7s load %s\n' "$label" "$app $unit" "$floor $unit" \
        "$([ "$r" = - ] && echo - || echo "${r}×")" "$shown_target" "$verdict" "$at_load"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores; uptime: $(uptime))"
start_loopback_clickup
printf '%s\n' pk_loopback_0123456789 | "$build_dir/tests/pendlow-test-keyring" set clickup-api-token ||
    loopback_fail "cannot store the token"
start_display waiting
start_display terminal
start_instance waiting chromium Chromium "Ticket board - Chromium"
start_instance terminal xterm XTerm "user@host: ~/plans"
for side in waiting terminal; do
    until_true "no tray icon of the $side instance" 400 icon_docked "$side"
done
until_true "the waiting instance opened no session for Chromium" 400 logged waiting "Started session: Chromium"
until_true "the terminal instance opened no session for XTerm" 400 logged terminal "Started session: XTerm"
until_true "the instances did not fetch today's entries" 400 \
    awk '/time_entries\?/ {n++} END {exit !(n >= 2)}' "$LOOPBACK_REQUESTS"
# Past the start: the active-timer toast shown on both displays (it comes with the timer's fetch) and
# gone (5 s), then the start's heap trim (5 s after the start, which no window or log line shows).
for side in waiting terminal; do
    for _ in $(seq 1 100); do
        shows_window "$side" && break
        sleep 0.05
    done
    until_true "the $side instance's start toast stayed" 400 not shows_window "$side"
done
sleep 2

# The X servers' idle time counts from their start: a pointer move on both keeps the users active (the
# tracker ends a session after 300 s without input), again every 200 s of a longer window.
for side in waiting terminal; do on_display "$side" xdotool mousemove 600 600; done
if [ "$seconds" -gt 240 ]; then
    (
        while sleep 200; do
            for side in waiting terminal; do DISPLAY=${DISPLAY_OF[$side]} xdotool mousemove_relative 1 1; done
        done
    ) &
    NUDGE_PID=$!
fi

measured_load=$(load)
uptime_before=$(uptime)
perf_pids=()
for side in waiting terminal; do
    perf_counts "${APP_PID[$side]}" "$seconds" "$LOOPBACK_DIR/perf-app-$side" &
    perf_pids+=($!)
    perf_counts "${XVFB_PID[$side]}" "$seconds" "$LOOPBACK_DIR/perf-x-$side" &
    perf_pids+=($!)
done
wait "${perf_pids[@]}"
uptime_after=$(uptime)
for side in waiting terminal; do
    kill -0 "${APP_PID[$side]}" 2>/dev/null || loopback_fail "the $side instance ended during the window"
done
read -r app_cpu_waiting app_wake_waiting < <(perf_rates "$LOOPBACK_DIR/perf-app-waiting" "$seconds") ||
    loopback_fail "perf counted nothing: $(cat "$LOOPBACK_DIR/perf-app-waiting")"
read -r app_cpu_terminal app_wake_terminal < <(perf_rates "$LOOPBACK_DIR/perf-app-terminal" "$seconds")
read -r x_cpu_waiting x_wake_waiting < <(perf_rates "$LOOPBACK_DIR/perf-x-waiting" "$seconds")
read -r x_cpu_terminal x_wake_terminal < <(perf_rates "$LOOPBACK_DIR/perf-x-terminal" "$seconds")

# Both quit and save their day: the Chromium captures must hold no address.
for side in waiting terminal; do
    kill "${APP_PID[$side]}"
    wait "${APP_PID[$side]}" || true
    APP_PID[$side]=""
done
day() { echo "$LOOPBACK_DIR/$1/data/Pendlow/usage/$(date +%F).json"; }
grep -q '"bundleIdentifier":"Chromium"' "$(day waiting)" 2>/dev/null ||
    loopback_fail "no Chromium session in the waiting instance's day file: $(cat "$(day waiting)" "$LOOPBACK_DIR/waiting/pendlow.log")"
grep -q '"bundleIdentifier":"XTerm"' "$(day terminal)" 2>/dev/null ||
    loopback_fail "no XTerm session in the terminal instance's day file"
! grep -q '"url":' "$(day waiting)" ||
    loopback_fail "the Chromium window got an address: it did not wait (fixtures or window place changed?)"

echo
printf '%-72s %12s %12s %7s  %-8s %-7s %s\n' "figure (over $seconds s)" "waiting" "terminal" ratio target "" "1-min load"
row "browser window waiting for its session file: pendlow wake-ups a second" \
    "$app_wake_waiting" "$app_wake_terminal" /s "$target" "$measured_load"
row "  the same: the X server's (Xvfb) wake-ups a second" "$x_wake_waiting" "$x_wake_terminal" /s - "$measured_load"
row "  the same: pendlow's CPU" "$app_cpu_waiting" "$app_cpu_terminal" % - "$measured_load"
row "  the same: the X server's CPU" "$x_cpu_waiting" "$x_cpu_terminal" % - "$measured_load"
echo "uptime before the window: $uptime_before"
echo "uptime after the window:  $uptime_after"
exit "$missed"
