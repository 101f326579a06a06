#pragma once

#include <QFont>
#include <QStringList>

// A text laid out in lines of a given width: broken between words, and inside a word only where the
// word alone is wider than a line (a long path or address still wraps). With a limit on the lines, the
// last line allowed takes the rest of the text, cut at its end with an ellipsis when it does not fit.
// Each line's advance in the font is at most the width (a line too narrow for one character shows
// only the ellipsis or nothing).
struct WrappedText {
    QStringList lines;
    // Whether text was left out (the last line ends with an ellipsis).
    bool elided = false;

    // maximumLines 0: as many lines as the text needs.
    static WrappedText layOut(const QString& text, const QFont& font, double width, int maximumLines = 0);
};
