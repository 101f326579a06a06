#!/usr/bin/env bash
# The report windows side by side under real window managers, each in a session of its own: the Xfce
# test desktop (xfwm4, which frames the windows, and xfce4-panel, which takes the top of the screen),
# then openbox with a panel that keeps the bottom of the screen (trayer with a strut). Runs the
# side-by-side frame test of tst_ReportWindows there; it fails, not skips, when no window manager came up.
# Usage: test_side_by_side.sh <build dir>
set -euo pipefail
build_dir=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
test_binary="$build_dir/tests/test_ui_reports_ReportWindows"
export PENDLOW_TEST_WINDOW_MANAGER=1

PENDLOW_TEST_DESKTOP=xfce "$root/scripts/test-env.sh" "$test_binary" sideBySideFramesUnderTheWindowManager

"$root/scripts/test-env.sh" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    trayer --edge bottom --align left --widthtype percent --width 100 --height 40 \
        --SetDockType true --SetPartialStrut true >/dev/null 2>&1 &
    panel=$!
    "$0" sideBySideFramesUnderTheWindowManager
    status=$?
    kill "$panel" "$wm" 2>/dev/null
    wait "$panel" "$wm" 2>/dev/null
    exit "$status"
' "$test_binary"
