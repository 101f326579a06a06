#!/usr/bin/env bash
# The long-function lister: braces in strings, raw strings, character literals and comments do not
# move a body's end; a constructor's braced member initialisers and a default argument's braces do not
# end its signature; a function of exactly the limit is not listed; the exit status says whether
# anything was.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../scripts/long-functions.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lines() { # lines <count> <text>: the text on <count> lines
    local k
    for ((k = 0; k < $1; k++)); do printf '    %s\n' "$2"; done
}
{
    printf 'namespace app {\n'
    printf 'int Tricky::count(int x) const {\n' # line 2, 81 lines to its brace
    printf '    const char* s = "{{ \\" }";\n'
    printf "    char c = '{';\n"
    printf '    // } a brace in a comment\n'
    printf '    /* { */\n'
    printf '    auto r = R"x(})")x";\n'
    printf "    int big = 1'000'000;\n"
    printf '    auto f = [&] { return x; };\n'
    lines 71 'x += 1;'
    printf '    return x + f() + big;\n}\n'
    printf 'int exact() {\n' # 80 lines
    lines 78 ';'
    printf '}\n'
    printf 'Built::Built(QString s, std::function<void()> done = {})\n' # line 163, 84 lines
    printf '    : Base{s}\n    , m_x{1} {\n'
    lines 80 'go();'
    printf '}\n} // namespace app\n'
} >"$work/sample.cpp"

expected="$work/sample.cpp:163: Built::Built (84 lines)
$work/sample.cpp:2: Tricky::count (81 lines)"
if out=$("$script" "$work"); then
    echo "FAIL: the lister found nothing and exited 0" >&2
    exit 1
fi
if [ "$out" != "$expected" ]; then
    printf 'FAIL: expected\n%s\ngot\n%s\n' "$expected" "$out" >&2
    exit 1
fi
if ! out=$("$script" -n 84 "$work"); then
    printf 'FAIL: nothing is over 84 lines, yet it listed\n%s\n' "$out" >&2
    exit 1
fi
echo PASS
