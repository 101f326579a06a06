#!/usr/bin/env bash
# The real pendlow with usage tracking switched on records the window in front; on SIGTERM it ends the
# open session and saves the day before it exits (0600 in a 0700 folder); SIGHUP does the same. A second
# start on the same data folder, even one without XDG_RUNTIME_DIR, says that Pendlow already runs and
# exits with 0. With Firefox in front and its profiles.ini a FIFO that nobody writes, captures go on and
# a quit saves the day too, and exits within a bound.
# On an X display of the test's own, so that windows other tests put in front stay out of the way.
# Usage: test_quit_saves_usage.sh <build dir>   (inside scripts/test-env.sh)
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
source "$(dirname "$0")/pendlow-rig.bash"
trap 'rig_cleanup; rm -rf "$work"' EXIT
# Waits until pendlow's log says it started a session for the probe window; fails with the message.
wait_for_session() { wait_until 30 "$1" logged "Started session: PendlowProbe"; }
start_display

mkdir -p "$work/config/Pendlow" "$work/data"
printf '[General]\nisAppUsageTrackingEnabled=true\n' >"$work/config/Pendlow/Pendlow.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export PENDLOW_CLICKUP_API_URL=http://127.0.0.1:9/api/v2

start_window pendlow-probe PendlowProbe "plan.txt - Probe"
"$build_dir/pendlow" >"$PENDLOW_LOG" 2>&1 &
APP_PID=$!

wait_for_session "no session for the window in front"
sleep 1.5 # a session must last more than a second to be kept

# A second start on the same data folder leaves at once, also from a session without a runtime folder.
status=0
env -u XDG_RUNTIME_DIR "$build_dir/pendlow" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start exited with $status"
grep -q "already running" "$work/second.log" || { cat "$work/second.log"; fail "the second start did not say why it ended"; }

kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "pendlow exited with $status after SIGTERM"

day_file="$work/data/Pendlow/usage/$(date +%F).json"
[ -f "$day_file" ] || fail "no day file $day_file"
grep -q '"bundleIdentifier":"PendlowProbe"' "$day_file" || { cat "$day_file"; fail "the open session was not saved"; }
grep -q '"endTime":"' "$day_file" || fail "the saved session has no end"
grep -q '"title":"plan.txt - Probe"' "$day_file" || fail "the window title was not captured"
logged "Stopped tracking" || fail "tracking did not stop at quit"
[ "$(stat -c %a "$day_file")" = 600 ] || fail "the day file is not the user's alone"
[ "$(stat -c %a "$work/data/Pendlow/usage")" = 700 ] || fail "the usage folder is not the user's alone"

# SIGHUP saves the day like SIGTERM: the new session is added to the file.
"$build_dir/pendlow" >"$PENDLOW_LOG" 2>&1 &
APP_PID=$!
wait_for_session "no session after the restart"
sleep 1.5
kill -HUP "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "pendlow exited with $status after SIGHUP"
sessions=$(grep -o '"bundleIdentifier":"PendlowProbe"' "$day_file" | wc -l)
[ "$sessions" -eq 2 ] || { cat "$day_file"; fail "SIGHUP did not save the session ($sessions in the file)"; }

# A Firefox window in front, and Firefox's profiles.ini a FIFO that nobody writes: a read of it must not
# wait for a writer. Captures go on (the Firefox window's, then the probe window's once it is in front
# again, then Firefox's again), and SIGTERM ends the process with the day saved.
stop_windows
mkdir -p "$work/home/.mozilla/firefox"
mkfifo "$work/home/.mozilla/firefox/profiles.ini"
start_window pendlow-probe PendlowProbe "plan.txt - Probe"
start_window Navigator firefox "Plan - Mozilla Firefox"
HOME="$work/home" "$build_dir/pendlow" >"$PENDLOW_LOG" 2>&1 &
APP_PID=$!
wait_until 30 "no session for the Firefox window" logged "Started session: [Ff]irefox"
captures() { grep -c "Captured window title for $1" "$PENDLOW_LOG" 2>/dev/null || true; }
at_least() { [ "$(captures "$1")" -ge "$2" ]; }
# A capture ends once its read of the Firefox files has: a read waiting for a writer ends none. The quit
# is tried all the same, so that a read stuck that way shows in it too.
captured=no
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
    at_least "[Ff]irefox" 1 && captured=yes && break
    sleep 0.05
done
if [ "$captured" = yes ]; then
    take_turn 0
    wait_until 30 "no capture of the probe window after the Firefox window's" at_least PendlowProbe 1
    take_turn 1
    wait_until 30 "no second capture of the Firefox window" at_least "[Ff]irefox" 2
    sleep 1.5 # a session must last more than a second to be kept
fi
kill -TERM "$APP_PID"
# A quit takes moments; the bound is for a loaded machine under the sanitizers.
wait_until 30 "pendlow still runs 30 s after SIGTERM (profiles.ini a FIFO nobody writes)" gone "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "pendlow exited with $status after SIGTERM with profiles.ini a FIFO"
[ "$captured" = yes ] || fail "no capture of the Firefox window ended: the read of profiles.ini waited for a writer"
grep -q '"bundleIdentifier":"firefox"' "$day_file" || { cat "$day_file"; fail "the Firefox session was not saved"; }
echo "PASS"
