// Which characters a text font has, as fontconfig answers: the same as Qt finds in the fonts'
// own tables, family by family, with colour emoji fonts left out. With Debian's fonts as installed
// ("⏺" and the emoji only in Noto Color Emoji) the record sign is in a font, but in no text font.
#include "support/FontTables.h"
#include "support/TestMain.h"

#include "platform/desktop/FontCoverage.h"

#include <QFontDatabase>

namespace {
// Whether a family that Qt lists draws the character without colour glyphs.
bool someTextFamilyHas(char32_t character) {
    for (const QString& family : QFontDatabase::families()) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        if (raw.isValid() && raw.supportsCharacter(character) && !fonttables::hasColourGlyphs(raw)) {
            return true;
        }
    }
    return false;
}

} // namespace

class FontCoverageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersAsTheFontsTablesDo_data() {
        QTest::addColumn<uint>("character");
        QTest::newRow("letter") << uint('A');
        QTest::newRow("record sign") << 0x23FAu;
        QTest::newRow("black circle") << 0x25CFu;
        QTest::newRow("fisheye") << 0x25C9u;
        QTest::newRow("white circle") << 0x25CBu;
        QTest::newRow("grinning face") << 0x1F600u;
        QTest::newRow("unassigned") << 0x2FFFEu;
    }

    void answersAsTheFontsTablesDo() {
        QFETCH(uint, character);
        QCOMPARE(FontCoverage::textFontCovers(char32_t(character)), someTextFamilyHas(char32_t(character)));
    }
};

PENDLOW_TEST_MAIN(FontCoverageTest)
#include "tst_FontCoverage.moc"
