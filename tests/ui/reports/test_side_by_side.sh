#!/usr/bin/env bash
# The report windows side by side under a real window manager: on the Xfce test desktop (xfwm4, which
# frames the windows, and xfce4-panel, which takes its part of the screen), a session of its own,
# runs the side-by-side frame test of tst_ReportWindows there.
# Usage: test_side_by_side.sh <build dir>
set -euo pipefail
build_dir=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
PENDLOW_TEST_DESKTOP=xfce exec "$root/scripts/test-env.sh" \
    "$build_dir/tests/test_ui_reports_ReportWindows" sideBySideFramesUnderTheWindowManager
