/*
 * Orders version strings. Each string is split into leading dot-separated numbers, ignoring a "v"
 * prefix and anything from "+" on, plus a suffix. The numbers are compared by value, with missing
 * ones counting as 0, and ties go to the suffix, where a bare release beats any pre-release.
 * isValid checks only the leading digit, the length and the character set.
 */
#include "platform/updates/VersionNumber.h"

#include <QList>

namespace {
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QStringView withoutPrefix(QStringView text) {
    if (!text.isEmpty() && (text.front() == QLatin1Char('v') || text.front() == QLatin1Char('V'))) {
        return text.mid(1);
    }
    return text;
}

// Two runs of digits as the numbers they write, however long.
int compareNumbers(QStringView a, QStringView b) {
    // Leading zeros are dropped but one digit is kept, so "007" equals "7" and "0" stays "0".
    // After that the longer run is larger: "10" beats "9".
    while (a.size() > 1 && a.front() == QLatin1Char('0')) {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == QLatin1Char('0')) {
        b = b.mid(1);
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // At equal lengths, text order equals numeric order; callers reduce the result to its sign.
    return a.compare(b);
}

struct Parsed {
    QList<QStringView> numbers;
    QStringView suffix;
};

Parsed parse(QStringView text) {
    text = withoutPrefix(text.trimmed());
    // Everything from "+" on is cut off, so "1.2+45" compares like "1.2".
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        text = text.left(plus);
    }
    Parsed parsed;
    qsizetype at = 0;
    while (at < text.size() && isAsciiDigit(text[at])) {
        const qsizetype start = at;
        while (at < text.size() && isAsciiDigit(text[at])) {
            ++at;
        }
        parsed.numbers.append(text.mid(start, at - start));
        // A dot continues the numbers only before a digit. "v1.2.0-beta.2" gives the numbers 1, 2,
        // 0 and the suffix "beta.2"; "1.2.x" gives 1, 2 and the suffix "x".
        if (at + 1 < text.size() && text[at] == QLatin1Char('.') && isAsciiDigit(text[at + 1])) {
            ++at;
        } else {
            break;
        }
    }
    QStringView rest = text.mid(at);
    while (!rest.isEmpty() && !isAsciiDigit(rest.front()) && !isAsciiLetter(rest.front())) {
        rest = rest.mid(1);
    }
    parsed.suffix = rest;
    return parsed;
}

// The runs of digits and of letters of a suffix; anything else separates them.
QList<QStringView> runs(QStringView suffix) {
    QList<QStringView> result;
    qsizetype at = 0;
    while (at < suffix.size()) {
        const QChar c = suffix[at];
        if (!isAsciiDigit(c) && !isAsciiLetter(c)) {
            ++at;
            continue;
        }
        const bool digits = isAsciiDigit(c);
        const qsizetype start = at;
        while (at < suffix.size() && (digits ? isAsciiDigit(suffix[at]) : isAsciiLetter(suffix[at]))) {
            ++at;
        }
        result.append(suffix.mid(start, at - start));
    }
    return result;
}

int compareSuffixes(QStringView a, QStringView b) {
    if (a.isEmpty() || b.isEmpty()) {
        // A release is newer than any pre-release of the same numbers.
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    }
    const QList<QStringView> left = runs(a);
    const QList<QStringView> right = runs(b);
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        const bool leftNumber = isAsciiDigit(left[i].front());
        const bool rightNumber = isAsciiDigit(right[i].front());
        int order = 0;
        if (leftNumber && rightNumber) {
            order = compareNumbers(left[i], right[i]);
        } else if (leftNumber != rightNumber) {
            // A number run ranks above a letter run in the same place.
            order = leftNumber ? 1 : -1;
        } else {
            order = left[i].compare(right[i], Qt::CaseInsensitive);
        }
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    // Equal leading runs leave the one with more runs newer: "beta" < "beta.1". Likewise "beta.2"
    // < "beta.10" by the number rule above.
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}
} // namespace

bool VersionNumber::isValid(QStringView text) {
    if (text.isEmpty() || text.size() > maximumLength) {
        return false;
    }
    const QStringView body = withoutPrefix(text);
    // After an optional "v", a version must start with a digit.
    if (body.isEmpty() || !isAsciiDigit(body.front())) {
        return false;
    }
    for (QChar c : body) {
        if (!isAsciiDigit(c) && !isAsciiLetter(c) && !QStringView(u" .-+_~").contains(c)) {
            return false;
        }
    }
    return true;
}

int VersionNumber::compare(QStringView a, QStringView b) {
    const Parsed left = parse(a);
    const Parsed right = parse(b);
    // Missing numbers count as "0", so "1.2" equals "1.2.0".
    static const QStringView zero = u"0";
    for (qsizetype i = 0; i < std::max(left.numbers.size(), right.numbers.size()); ++i) {
        const int order = compareNumbers(left.numbers.value(i, zero), right.numbers.value(i, zero));
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return compareSuffixes(left.suffix, right.suffix);
}
