/*
 * Asks fontconfig whether any installed font without colour glyphs holds a character. It lists
 * fonts that match a one-character set with colour off, then destroys every object it created.
 */
#include "platform/desktop/FontCoverage.h"

#include <fontconfig/fontconfig.h>

bool FontCoverage::textFontCovers(char32_t character) {
    if (!FcInit()) {
        return false;
    }
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, FcChar32(character));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcPatternAddBool(pattern, FC_COLOR, FcFalse);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // A failed list call counts as not covered.
    const bool covered = fonts && fonts->nfont > 0;
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(characters);
    return covered;
}
