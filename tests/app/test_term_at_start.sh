#!/usr/bin/env bash
# A SIGTERM at any moment of the real pendlow's start ends it normally (exit status 0, not death by the
# signal): at the first moment the process catches it (its SigCgt in /proc shows SIGTERM, polled
# without a pause from the exec on), long before the event loop runs, and once it has taken its
# instance lock, still before the event loop. After each, and after a start killed with SIGKILL, the
# next start takes the lock (its process id in the lock file) and runs until its own SIGTERM.
# On an X display of the test's own, so that other tests' windows and tray stay out of the way.
# Usage: test_term_at_start.sh <build dir>   (inside scripts/test-env.sh)
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
source "$(dirname "$0")/pendlow-rig.bash"
trap 'rig_cleanup; rm -rf "$work"' EXIT
start_display

mkdir -p "$work/config/Pendlow" "$work/data"
printf '[General]\nisAppUsageTrackingEnabled=true\n' >"$work/config/Pendlow/Pendlow.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export PENDLOW_CLICKUP_API_URL=http://127.0.0.1:9/api/v2
lock="$work/data/Pendlow/pendlow.lock"

# pendlow with the test's settings and data.
start_here() {
    "$build_dir/pendlow" >"$PENDLOW_LOG" 2>&1 &
    APP_PID=$!
}

# Whether pendlow's process catches SIGTERM now: its name is pendlow (the exec is done; the shell's
# child before it is no sign) and SIGTERM's bit (1 << 14) is set in its caught signals.
catches_term() {
    local key value name="" caught=""
    while IFS=$': \t' read -r key value; do
        case $key in
        Name) name=$value ;;
        SigCgt) caught=$value ;;
        esac
    done <"/proc/$APP_PID/status" || return 2
    [ "$name" = pendlow ] && [ -n "$caught" ] && (((16#$caught >> 14) & 1))
}
# Whether the lock file names pendlow's process (it has taken the lock).
holds_lock() {
    local line=""
    read -r line 2>/dev/null <"$lock" || true
    [ "$line" = "$APP_PID" ]
}
# Polls the check without a pause, up to 60 s; fails when the process ends first.
poll_until() {
    local message=$1 check=$2 outcome
    local until=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$until" ]; do
        outcome=0
        "$check" 2>/dev/null || outcome=$?
        [ "$outcome" = 0 ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "pendlow ended before $message"
    done
    fail "pendlow did not get to $message within 60 s"
}
tracking_or_gone() { logged "Started tracking" || gone "$APP_PID"; }
# Sends SIGTERM and expects pendlow to exit with 0.
term_expecting_zero() {
    local what=$1 status=0
    kill -TERM "$APP_PID"
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "pendlow exited with $status after SIGTERM $what (143: killed by it)"
}
# The next start takes the lock and runs until its SIGTERM.
next_start_takes_the_lock() {
    local after=$1
    start_here
    poll_until "taking the lock $after" holds_lock
    logged "already running" && fail "the start $after was refused"
    # Running, not merely started: its usage tracking began (after the first refresh's attempt).
    wait_until 30 "the start $after did not start tracking" tracking_or_gone
    require_alive "as it started $after"
    term_expecting_zero "once running, $after"
    logged "Stopped tracking" || fail "the start $after did not stop tracking at SIGTERM"
}

# At the first moment the process catches SIGTERM: before the application object exists.
start_here
poll_until "catching SIGTERM" catches_term
term_expecting_zero "at the first moment it catches it"
next_start_takes_the_lock "after a SIGTERM at the first moment"

# Once the lock is taken: in the middle of the start, before the event loop runs.
start_here
poll_until "taking the lock" holds_lock
term_expecting_zero "once it took the lock"
next_start_takes_the_lock "after a SIGTERM once the lock was taken"

# A start killed outright (a crash) leaves its lock file behind, which the next start takes over.
start_here
poll_until "taking the lock" holds_lock
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
[ -e "$lock" ] || fail "no lock file after the killed start"
next_start_takes_the_lock "after a SIGKILL"
echo "PASS"
