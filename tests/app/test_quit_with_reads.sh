#!/usr/bin/env bash
# The real pendlow quits while a read of Firefox's session files is in flight: usage tracking is on with
# a Firefox window in front, and the profile's profiles.ini is a FIFO, so the read opens it and waits
# for bytes that come only after SIGTERM has stopped the event loop. The read then ends with no event
# loop to take its result; pendlow must still save the day and exit, within a bound. On an X display of
# the test's own, so that windows other tests put in front stay out of the way.
# Usage: test_quit_with_reads.sh <build dir>   (inside scripts/test-env.sh)
set -euo pipefail
build_dir=$1
APP_PID=""
WINDOW_PID=""
WRITER_PID=""
XVFB_PID=""
work=$(mktemp -d)
cleanup() {
    set +e
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    [ -n "$WRITER_PID" ] && kill "$WRITER_PID" 2>/dev/null && wait "$WRITER_PID" 2>/dev/null
    [ -n "$WINDOW_PID" ] && kill "$WINDOW_PID" 2>/dev/null && wait "$WINDOW_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- pendlow output"
    cat "$work/pendlow.log" 2>/dev/null
    exit 1
}

# Wait until the file exists, or the log has the line (up to 60 s); fail with the message otherwise.
wait_for_file() {
    for _ in $(seq 1 1200); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    fail "$2"
}
wait_for_log() {
    for _ in $(seq 1 1200); do
        grep -q "$1" "$work/pendlow.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$2"
}

# -noreset: a reset when the last client leaves drops a client that connects at that moment.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 400); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

mkdir -p "$work/config/Pendlow" "$work/data" "$work/home/.mozilla/firefox"
printf '[General]\nisAppUsageTrackingEnabled=true\n' >"$work/config/Pendlow/Pendlow.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
export PENDLOW_CLICKUP_API_URL=http://127.0.0.1:9/api/v2
fifo="$work/home/.mozilla/firefox/profiles.ini"
mkfifo "$fifo"

# The writer's redirection opens the FIFO, which returns once pendlow's read has opened it; the read
# then waits until the writer writes and closes, which it does once told. Later openings (a read looks
# at the file more than once) get the profiles at once.
(
    trap '' PIPE
    profiles='[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n'
    exec 3>"$fifo"
    : >"$work/opened"
    while [ ! -e "$work/release" ]; do sleep 0.05; done
    printf "$profiles" >&3
    exec 3>&-
    while :; do printf "$profiles" >"$fifo" || true; done
) &
WRITER_PID=$!

"$build_dir/tests/pendlow-test-window" Navigator firefox "Plan - Mozilla Firefox" >"$work/window" &
WINDOW_PID=$!
"$build_dir/pendlow" >"$work/pendlow.log" 2>&1 &
APP_PID=$!

wait_for_log "Started session: firefox" "no session for the Firefox window in front"
wait_for_file "$work/opened" "pendlow did not read Firefox's profiles"
sleep 1.5 # a session must last more than a second to be kept

kill -TERM "$APP_PID"
# Tracking stops as the event loop ends: only then does the read get its bytes.
wait_for_log "Stopped tracking" "tracking did not stop at SIGTERM"
: >"$work/release"

# A quit takes moments; the bound is for a loaded machine under the sanitizers.
for _ in $(seq 1 600); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$APP_PID" 2>/dev/null && fail "pendlow did not exit within 30 s of the read's end"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "pendlow exited with $status after SIGTERM"

day_file="$work/data/Pendlow/usage/$(date +%F).json"
grep -q '"bundleIdentifier":"firefox"' "$day_file" 2>/dev/null || { cat "$day_file"; fail "the Firefox session was not saved"; }
echo "PASS"
