#pragma once

// Which characters the installed fonts draw, as fontconfig (which Qt and the tray hosts' toolkits
// use to pick a font for a character) knows them.
class FontCoverage {
public:
    // Whether a font without colour glyphs, a text font, has the character. A character that only a
    // colour emoji font has is drawn as a coloured picture wherever it shows, whatever variation
    // selector follows it.
    static bool textFontCovers(char32_t character);
};
