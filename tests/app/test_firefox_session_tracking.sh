#!/usr/bin/env bash
# Usage tracking while Firefox is in front with a heavy session: the benchmarks' 1,500 tabs (about 8 MB
# of mozLz4, 11 MB of JSON) in a profile under HOME, two windows of class firefox titled after two of its
# tabs (standing where the session says they stand) taking turns in front every 1.5 s, window titles
# captured every second. For two minutes (PENDLOW_FIREFOX_TRACKING_SECONDS shortens it for a local run)
# the process must stay alive and the session's addresses must be read; then SIGTERM ends it with 0 and
# the day file holds the Firefox session with a front tab's address. The same, for a shorter run each,
# with damaged sessions: the file cut at half, the JSON cut at half and compressed whole (no address, no
# crash), and a tab whose title is 50 MB (the file stays below the reader's 32 MB, the JSON below its
# 128 MB). Each row on an X display of its own.
# Usage: test_firefox_session_tracking.sh <build dir>   (inside scripts/test-env.sh)
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
source "$(dirname "$0")/pendlow-rig.bash"
trap 'rig_cleanup; rm -rf "$work"' EXIT

heavy_seconds=${PENDLOW_FIREFOX_TRACKING_SECONDS:-120}
damaged_seconds=$((heavy_seconds < 20 ? heavy_seconds : 20))

# row <name> <kind of session> <seconds> <log line that tells a read of it ended> <address expected: yes|no>
row() {
    local name=$1 kind=$2 seconds=$3 read_ended=$4 address=$5
    local home="$work/$name"
    local -a places titles
    echo "-- $name: $seconds s"
    mkdir -p "$home"
    case $kind in
    long-title) "$build_dir/tests/pendlow-firefox-session" "$home/.mozilla/firefox" long-title 50 >"$home/titles" ;;
    *) "$build_dir/tests/pendlow-firefox-session" "$home/.mozilla/firefox" "$kind" >"$home/titles" ;;
    esac
    # "<WxH+X+Y> <page title>" for each window of the session that comes to the front.
    mapfile -t places < <(cut -d' ' -f1 "$home/titles")
    mapfile -t titles < <(cut -d' ' -f2- "$home/titles")
    # Debug logging says when a read ended (with an address or without one).
    write_settings "$home" isAppUsageTrackingEnabled=true windowTitleCaptureInterval=1 debugLoggingEnabled=true

    start_display
    start_window Navigator firefox "${titles[0]} — Mozilla Firefox" "${places[0]}"
    start_window Navigator firefox "${titles[1]} — Mozilla Firefox" "${places[1]}"
    start_pendlow "$home"
    wait_until 60 "no session for the Firefox window" logged "Started session: [Ff]irefox"

    # The windows take turns until the time is up and a read has ended; a read that never ends fails.
    local started=$SECONDS turn=0
    while [ $((SECONDS - started)) -lt "$seconds" ] || ! logged "$read_ended"; do
        require_alive "after $((SECONDS - started)) s of tracking the $name session"
        [ $((SECONDS - started)) -lt $((seconds + 120)) ] ||
            fail "no read of the $name session ended (\"$read_ended\" never logged)"
        take_turn $((turn % 2))
        turn=$((turn + 1))
        sleep 1.5
    done
    require_alive "after $((SECONDS - started)) s of tracking the $name session"
    quit_pendlow 30

    local day
    day=$(day_file "$home")
    [ -f "$day" ] || fail "no day file after the $name session"
    grep -q '"bundleIdentifier":"firefox"' "$day" || fail "the day file holds no Firefox session ($name)"
    if [ "$address" = yes ]; then
        # "Page 499.4 — …" is the fourth entry of tab 499: https://site…/path/499/4?q=…
        local front_paths
        front_paths=$(printf '%s\n' "${titles[@]}" | sed -n 's|^Page \([0-9]*\)\.\([0-9]*\) .*|/path/\1/\2?|p')
        grep -qF "$front_paths" "$day" || fail "no capture of the $name session holds a front tab's address"
    fi
    stop_windows
    stop_display
}

row heavy whole "$heavy_seconds" "Got URL: https://site" yes
row cut-at-half cut-half "$damaged_seconds" "Failed to get URL from browser" no
row json-cut-at-half json-cut-half "$damaged_seconds" "Failed to get URL from browser" no
row long-title long-title "$damaged_seconds" "Got URL: https://site" yes
echo "PASS"
