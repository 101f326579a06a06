# Helpers of the scripted tests that run the real pendlow on an X display of their own with test windows
# in front; sourced by them once they have set build_dir and work (the test's own folder). What they
# start goes by PID, kept in globals for the test's EXIT trap, which calls rig_cleanup.
APP_PID=""
XVFB_PID=""
WINDOW_PIDS=()
PENDLOW_LOG="$work/pendlow.log"

# Ends everything the rig started, pendlow first (KILL: a test that ends here has failed already).
rig_cleanup() {
    set +e
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    APP_PID=""
    stop_windows
    stop_display
}

fail() {
    echo "FAIL: $*"
    echo "--- pendlow output (its last 150 lines)"
    tail -n 150 "$PENDLOW_LOG" 2>/dev/null
    exit 1
}

# wait_until <seconds> <message> <command...>: runs the command every 50 ms until it succeeds; fails with
# the message once the seconds have passed. The bounds are for a loaded machine under the sanitizers.
wait_until() {
    local bound=$1 message=$2
    shift 2
    local deadline=$((SECONDS + bound))
    while ! "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$message"
        sleep 0.05
    done
}
logged() { grep -q -- "$1" "$PENDLOW_LOG" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# An X display of the rig's own (-noreset: a reset when the last client leaves drops a client that
# connects at that moment); its idle time starts anew.
start_display() {
    local file="$work/display.$$.$RANDOM"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$file" >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 30 "Xvfb did not start" test -s "$file"
    export DISPLAY=":$(tr -d '[:space:]' <"$file")"
    rm -f "$file"
}

stop_display() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    return 0
}

# start_window <instance> <class> <title> [WxH+X+Y]: a window put in front, once it has said its id. Its
# index in WINDOW_PIDS is what take_turn takes.
start_window() {
    local out="$work/window.${#WINDOW_PIDS[@]}"
    rm -f "$out" # a window of the same index before this one (stop_windows) said its id there
    "$build_dir/tests/pendlow-test-window" "$@" >"$out" &
    WINDOW_PIDS+=($!)
    wait_until 30 "the test window \"$3\" did not come" test -s "$out"
}

# take_turn <index>: that window comes to the front again.
take_turn() { kill -USR1 "${WINDOW_PIDS[$1]}"; }

stop_windows() {
    local pid
    for pid in "${WINDOW_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    WINDOW_PIDS=()
    return 0
}

# start_pendlow <home>: pendlow with that HOME, its settings and data under it.
start_pendlow() {
    HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" \
        PENDLOW_CLICKUP_API_URL=http://127.0.0.1:9/api/v2 "$build_dir/pendlow" >"$PENDLOW_LOG" 2>&1 &
    APP_PID=$!
}

# write_settings <home> <key=value...>: pendlow's settings file.
write_settings() {
    local home=$1
    shift
    mkdir -p "$home/.config/Pendlow"
    { echo '[General]'; printf '%s\n' "$@"; } >"$home/.config/Pendlow/Pendlow.conf"
}

# What a status of wait says about how the process ended.
ending() {
    if [ "$1" -gt 128 ]; then
        echo "signal $(kill -l $(($1 - 128)) 2>/dev/null || echo $(($1 - 128)))"
    else
        echo "status $1"
    fi
}

# Fails when pendlow is no longer there, saying how it ended.
require_alive() {
    if gone "$APP_PID"; then
        local status=0
        wait "$APP_PID" || status=$?
        APP_PID=""
        fail "pendlow ended by itself ($(ending "$status")) $*"
    fi
}

# quit_pendlow <seconds>: SIGTERM; pendlow must be gone within the seconds and have exited with 0.
quit_pendlow() {
    kill -TERM "$APP_PID"
    wait_until "$1" "pendlow still runs $1 s after SIGTERM" gone "$APP_PID"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "pendlow ended with $(ending "$status") after SIGTERM"
}

# day_file <home>: today's usage file of the pendlow started with that HOME.
day_file() { echo "$1/.local/share/Pendlow/usage/$(date +%F).json"; }
