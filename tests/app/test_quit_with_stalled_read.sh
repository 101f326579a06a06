#!/usr/bin/env bash
# A quit while a read of a browser's session file can never finish: the file lies on a FUSE file system
# (pendlow-stalled-fs) that never answers one request for it, as a network mount whose server went away
# does. With the browser's window in front, once the file system holds a request of pendlow's, SIGTERM
# must end the process with the day saved: a read still running is not waited for. Rows: Firefox's
# sessionstore-backups folder holding back the look-up of recovery.jsonlz4, its open, and a read of its
# bytes; a Chromium profile's Sessions folder holding back a read of its session file.
# Skipped (77) on a machine without /dev/fuse.
# Usage: test_quit_with_stalled_read.sh <build dir>   (inside scripts/test-env.sh)
set -euo pipefail
build_dir=$1
[ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse here"; exit 77; }
[ -x "$build_dir/tests/pendlow-stalled-fs" ] ||
    { echo "FAIL: pendlow-stalled-fs was not built (libfuse3-dev: scripts/install-deps.sh test)"; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/pendlow-rig.bash"
FS_PID=""
MOUNT=""

# Whatever holds a request of pendlow's answers it once pendlow is killed (or as it ends itself).
stop_fs() {
    [ -n "$FS_PID" ] && kill -TERM "$FS_PID" 2>/dev/null && wait "$FS_PID" 2>/dev/null || true
    FS_PID=""
    [ -n "$MOUNT" ] && mountpoint -q "$MOUNT" && fusermount3 -u -z "$MOUNT" || true
    MOUNT=""
    return 0
}
cleanup() {
    set +e
    local app=$APP_PID
    [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
    stop_fs
    APP_PID=""
    [ -n "$app" ] && wait "$app" 2>/dev/null
    rig_cleanup
    rm -rf "$work"
}
trap cleanup EXIT
fixtures="$(cd "$(dirname "$0")/.." && pwd)"

# row <name> <held request> <browser: firefox|chromium>
row() {
    local name=$1 held=$2 browser=$3
    local home="$work/$name" file bytes app
    echo "-- $name"
    if [ "$browser" = firefox ]; then
        mkdir -p "$home/.mozilla/firefox"
        printf '[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n' >"$home/.mozilla/firefox/profiles.ini"
        MOUNT="$home/.mozilla/firefox/p.default/sessionstore-backups"
        file=recovery.jsonlz4
        bytes="$fixtures/app/fixtures/firefox-recovery.jsonlz4"
        app=firefox
    else
        MOUNT="$home/.config/chromium/Default/Sessions"
        file=Session_13370000000000000
        bytes="$fixtures/platform/browsers/fixtures/Session_second"
        app=Chromium
    fi
    mkdir -p "$MOUNT"
    write_settings "$home" isAppUsageTrackingEnabled=true windowTitleCaptureInterval=1
    "$build_dir/tests/pendlow-stalled-fs" "$MOUNT" "$file" "$bytes" "$held" >"$home/fs.out" 2>"$home/fs.err" &
    FS_PID=$!
    wait_until 30 "the stalled file system was not mounted: $(cat "$home/fs.err")" mountpoint -q "$MOUNT"

    start_display
    if [ "$browser" = firefox ]; then
        start_window Navigator firefox "Docs — Mozilla Firefox"
    else
        start_window chromium Chromium "Delta - Chromium"
    fi
    start_pendlow "$home"
    wait_until 60 "no session for the $browser window" logged "Started session: "
    local session_started=$SECONDS
    wait_until 60 "pendlow did not ask for the session file" grep -q "^held $held" "$home/fs.out"
    # A session must last more than a second to be kept.
    while [ $((SECONDS - session_started)) -lt 2 ]; do sleep 0.2; done
    require_alive "while its read of the session file waited"
    # Once the day is saved, nothing waits for the read: the bound is for a loaded machine under the
    # sanitizers, not for the quit's own time.
    quit_pendlow 20
    grep -q "Stopped tracking" "$PENDLOW_LOG" || fail "tracking did not stop at the quit ($name)"
    local day
    day=$(day_file "$home")
    [ -f "$day" ] || fail "no day file after the quit ($name)"
    grep -q "\"bundleIdentifier\":\"$app\"" "$day" || { cat "$day"; fail "the $browser session was not saved ($name)"; }
    stop_fs
    stop_windows
    stop_display
}

row firefox-lookup lookup firefox
row firefox-open open firefox
row firefox-read read firefox
row chromium-read read chromium
echo "PASS"
