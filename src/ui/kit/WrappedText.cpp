/*
 * Breaks a text into plain-string lines with QTextLayout and then tidies each line: forced breaks
 * and trailing spaces are removed, a line still wider than the width is cut with an ellipsis, and
 * the last allowed line gathers the rest of the text.
 */
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace {
// Chops every trailing whitespace character, so a line of spaces only becomes empty.
QString withoutTrailingSpace(QString line) {
    while (!line.isEmpty() && line.back().isSpace()) {
        line.chop(1);
    }
    return line;
}
} // namespace

WrappedText WrappedText::layOut(const QString& text, const QFont& font, double width, int maximumLines) {
    WrappedText result;
    if (text.isEmpty()) {
        return result;
    }
    const QFontMetricsF metrics(font);
    QString laidOut = text;
    // Newlines become Unicode line separators, which QTextLayout takes as forced breaks inside one
    // paragraph.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // A negative width is laid out as zero, though the elision below still measures against
        // the width as given.
        line.setLineWidth(std::max(width, 0.0));
        // True when this line would be the maximumLines-th: with a limit of 2 and one line already
        // kept, this one is the last; a limit of 0 never sets it.
        const bool last = maximumLines > 0 && result.lines.size() == maximumLines - 1;
        // A last line that already reaches the end of the text is handled as an ordinary line
        // below, so nothing is cut.
        if (last && line.textStart() + line.textLength() < laidOut.size()) {
            // The last line allowed: the rest of the text on one line, cut with an ellipsis.
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rest = withoutTrailingSpace(rest);
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            // The joined rest may fit after all: "Hello\nWorld" with a limit of 1 and a wide line
            // gives "Hello World", not elided.
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        QString shown = laidOut.mid(line.textStart(), line.textLength());
        // Drops the forced-break character that ends a line broken at a newline.
        shown.remove(QChar::LineSeparator);
        shown = withoutTrailingSpace(shown);
        // A line narrower than one character still holds that character: cut it too.
        if (metrics.horizontalAdvance(shown) > width) {
            const QString cut = metrics.elidedText(shown, Qt::ElideRight, width);
            result.elided = result.elided || cut != shown;
            shown = cut;
        }
        result.lines.append(shown);
    }
    layout.endLayout();
    return result;
}
