#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <optional>

namespace fonttables {
// Whether the font draws (some of) its glyphs as coloured pictures: it carries one of the colour
// glyph tables (bitmaps CBDT or sbix, layers COLR, or SVG), as colour emoji fonts do.
inline bool hasColourGlyphs(const QRawFont& font) {
    for (const char* table : {"CBDT", "sbix", "COLR", "SVG "}) {
        if (!font.fontTable(table).isEmpty()) {
            return true;
        }
    }
    return false;
}

// The font Qt draws the start of the text with (its first `length` code units), fallbacks included;
// none when nothing draws its first character (no glyph, the missing-glyph box, or a font without it).
inline std::optional<QRawFont> fontDrawing(const QString& text, qsizetype length, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(0, int(length));
    if (runs.isEmpty() || runs.first().glyphIndexes().isEmpty() || runs.first().glyphIndexes().first() == 0) {
        return std::nullopt;
    }
    const QRawFont raw = runs.first().rawFont();
    if (!raw.supportsCharacter(text.toUcs4().value(0))) {
        return std::nullopt;
    }
    return raw;
}
} // namespace fonttables
