#!/usr/bin/env python3
"""Lists the C++ functions longer than a number of lines (default 80), longest first.

Usage: scripts/long-functions.py [-n LINES] [PATH ...]      (default path: src/)

A function's length runs from the line holding its name to the line of its closing brace, both
counted. Bodies are found by matching braces in the text with its comments, string literals (raw
strings too), character literals and preprocessor lines blanked out, so that a brace inside any of
them does not count. Lambdas and local classes count as part of the function around them; a lambda
stored in a variable outside any function is listed as one of its own. Exits with 1 when it lists
something, so that a check can use it.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh")


def blank_out(text):
    """Returns text with comments, literals and preprocessor lines replaced by spaces.

    Newlines stay where they are, so line numbers do not move. Quotes are kept (as a pair with
    spaces between them), so that `extern "C"` still reads as what it is.
    """
    out = []
    i = 0
    n = len(text)
    line_start = True  # only whitespace since the last newline

    def blank(chunk):
        return "".join(c if c == "\n" else " " for c in chunk)

    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            j = i
            while j < n:
                if text[j] == "\n" and text[j - 1] != "\\":
                    break
                j += 1
            out.append(blank(text[i:j]))
            i = j
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(blank(text[i:j]))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(blank(text[i:j]))
            i = j
            continue
        if c == '"':
            raw = re.search(r"(?:\b(?:u8|u|U|L))?R$", text[max(0, i - 3) : i])
            if raw and (i - len(raw.group(0)) == 0 or not _is_word(text[i - len(raw.group(0)) - 1])):
                m = re.compile(r'"([^()\\ \t\n]{0,16})\(').match(text, i)
                if m:
                    end = text.find(")" + m.group(1) + '"', m.end())
                    end = n if end < 0 else end + len(m.group(1)) + 2
                    out.append('"' + blank(text[i + 1 : end - 1]) + '"')
                    i = end
                    continue
            j = _literal_end(text, i, '"')
            out.append('"' + blank(text[i + 1 : j - 1]) + '"')
            i = j
            continue
        if c == "'":
            if _is_digit_separator(text, i):
                out.append(c)
                i += 1
                continue
            j = _literal_end(text, i, "'")
            out.append("'" + blank(text[i + 1 : j - 1]) + "'")
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def _is_word(c):
    return c.isalnum() or c == "_"


def _literal_end(text, i, quote):
    """The index just past the literal opening at i (stops at an unescaped newline)."""
    j = i + 1
    n = len(text)
    while j < n:
        if text[j] == "\\":
            j += 2
            continue
        if text[j] == quote:
            return j + 1
        if text[j] == "\n":
            return j
        j += 1
    return n


def _is_digit_separator(text, i):
    """True for the ' of 1'000'000 (a C++14 digit separator), not a character literal."""
    j = i - 1
    while j >= 0 and (_is_word(text[j]) or text[j] in "'."):
        j -= 1
    token = text[j + 1 : i]
    return bool(token) and token[0].isdigit() and i + 1 < len(text) and text[i + 1].isalnum()


TAIL = re.compile(
    r"""\s*(?:(?:const|volatile|override|final|mutable|constexpr|&&|&|
              noexcept\s*(?:\(\s*\w*\s*\))?|throw\s*\(\s*\))\s*)*
        (?:->[^;{}]*)?\s*(?:requires\b[^;{}]*)?\s*$""",
    re.X,
)
CTOR_INIT = re.compile(r"\s*(?:noexcept\s*)?:(?!:)")
NAME = re.compile(
    r"((?:[A-Za-z_]\w*\s*(?:<[^()]*>)?\s*::\s*)*~?(?:operator\s*(?:\(\s*\)|[^\s(\w]+|\s\w[\w:<>\s]*)|[A-Za-z_]\w*))\s*$"
)
ACCESS = re.compile(r"^\s*(?:(?:public|private|protected)\s*(?:slots|Q_SLOTS)?|signals|Q_SIGNALS)\s*:(?!:)")


def paren_groups(head):
    """The (start, end) spans of the top-level parenthesised groups of head, end past ')'."""
    groups = []
    depth = 0
    start = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                start = k
            depth += 1
        elif ch == ")" and depth > 0:
            depth -= 1
            if depth == 0:
                groups.append((start, k + 1))
    return groups


def function_name(head):
    """The function's name and its offset in head when head opens a function body, else None."""
    groups = paren_groups(head)
    # A constructor with an initialiser list: the parameter list is the group followed by ':'.
    for start, end in groups:
        if CTOR_INIT.match(head, end):
            m = NAME.search(head[:start])
            if m:
                return m.group(1), m.start(1)
            return None
    for start, end in reversed(groups):
        if TAIL.fullmatch(head[end:]):
            before = head[:start]
            m = NAME.search(before)
            if not m:
                return None
            name = m.group(1)
            if re.fullmatch(r"(?:if|for|while|switch|catch|return|sizeof|decltype|alignas)", name):
                return None
            if re.search(r"\]\s*$", before) or re.search(r"=\s*(?:\[[^\]]*\]\s*)?$", before):
                return None
            return re.sub(r"\s+", "", name), m.start(1)
    return None


def lambda_name(head):
    """For `auto f = [..](..) {` outside a function: the variable's name and offset, else None."""
    m = re.search(r"([A-Za-z_]\w*)\s*(?:\{|=)\s*\[[^\]]*\]\s*(?:\([^)]*\))?[^=;]*$", head)
    if m and "(" not in head[: m.start()]:
        return m.group(1) + " (lambda)", m.start(1)
    return None


def is_member_init_brace(head):
    """True for the `{` of `: m_a{x}` in a constructor's initialiser list."""
    groups = paren_groups(head)
    for _, end in groups:
        if CTOR_INIT.match(head, end):
            return bool(re.search(r"[\w>]\s*$", head))
    return False


def long_functions(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank_out(f.read())
    found = []
    head = []  # the text since the end of the last declaration, at the current container level
    head_start = 0  # offset in text of head[0]
    i = 0
    n = len(text)
    paren = 0

    def skip_block(k):
        """Offset just past the '}' matching the '{' at k."""
        depth = 0
        while k < n:
            if text[k] == "{":
                depth += 1
            elif text[k] == "}":
                depth -= 1
                if depth == 0:
                    return k + 1
            k += 1
        return n

    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    container_depth = 0
    while i < n:
        c = text[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren = max(0, paren - 1)
        if c == "{" and paren > 0:
            # A brace inside parentheses (a default argument, a lambda in an initialiser): part of
            # the declaration.
            end = skip_block(i)
            head.append(text[i:end])
            i = end
            continue
        if c == "{":
            joined = "".join(head)
            stripped = ACCESS.sub("", joined)
            offset = head_start + (len(joined) - len(stripped))
            if is_member_init_brace(stripped):
                end = skip_block(i)
                head.append(text[i:end])
                i = end
                continue
            named = function_name(stripped)
            if named is None:
                if re.match(r"\s*(?:template\s*<.*>\s*)?(?:namespace|class|struct|union)\b", stripped, re.S) or re.match(
                    r'\s*extern\s*""', stripped
                ):
                    container_depth += 1
                    head, head_start = [], i + 1
                    i += 1
                    continue
                named = lambda_name(stripped)
            end = skip_block(i)
            if named is not None:
                name, name_offset = named
                first = line_of(offset + name_offset)
                last = line_of(end - 1)
                length = last - first + 1
                if length > limit:
                    found.append((length, path, first, name))
            head, head_start = [], end
            i = end
            continue
        if c == "}":
            container_depth = max(0, container_depth - 1)
            head, head_start = [], i + 1
            i += 1
            continue
        if c == ";" and paren == 0:
            head, head_start = [], i + 1
            i += 1
            continue
        head.append(c)
        i += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--lines", type=int, default=80, help="list functions longer than this (default 80)")
    parser.add_argument("paths", nargs="*", help="files or folders (default: src/)")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    paths = args.paths or [os.path.join(os.path.relpath(root), "src")]
    files = []
    for p in paths:
        if os.path.isdir(p):
            for folder, _, names in os.walk(p):
                files += [os.path.join(folder, f) for f in names if f.endswith(SOURCE_SUFFIXES)]
        else:
            files.append(p)
    found = []
    for f in sorted(files):
        found += long_functions(f, args.lines)
    for length, path, line, name in sorted(found, key=lambda x: (-x[0], x[1], x[2])):
        print(f"{os.path.normpath(path)}:{line}: {name} ({length} lines)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
