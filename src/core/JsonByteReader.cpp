/*
 * Reads JSON straight from a byte buffer by moving one cursor, m_p, between m_begin and m_end,
 * without building a document tree. Callers read a value at the cursor through the required and
 * optional readers, or pass over it with skipValue; finish checks that only whitespace follows.
 * Strings and UUIDs take a fast path when they hold no escapes. Every failure is thrown as a
 * DecodingError: malformed text as dataCorrupted with a byte offset, a missing key as keyNotFound,
 * null as valueNotFound, and a wrong kind as typeMismatch.
 */
#include "core/JsonByteReader.h"

#include "core/DecodingError.h"

#include <QByteArrayView>

#include <cmath>
#include <cstring>

namespace {
// Gives 0 to 15 for a hex digit of either case, and -1 for anything else. For example, 'B' gives
// 11.
int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

bool isHex(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}
} // namespace

// Keeps only pointers into the array's data, so the array must outlive the reader and stay
// unchanged while it reads.
JsonByteReader::JsonByteReader(const QByteArray& bytes)
    : m_begin(bytes.constData())
    , m_p(bytes.constData())
    , m_end(bytes.constData() + bytes.size()) {}

// The words used in type-mismatch messages. "nothing" is returned only for a value outside the
// enum.
const char* JsonByteReader::kindWord(Kind kind) {
    switch (kind) {
    case Kind::null:
        return "null";
    case Kind::boolean:
        return "a boolean";
    case Kind::number:
        return "a number";
    case Kind::string:
        return "a string";
    case Kind::array:
        return "an array";
    case Kind::object:
        return "an object";
    }
    return "nothing";
}

// Never returns. The offset counts bytes from the start of the buffer: with the cursor on the
// third byte, it reads offset 2.
void JsonByteReader::syntaxError(const char* what) const {
    throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                        QStringLiteral("The data is not valid JSON: %1 at offset %2")
                            .arg(QLatin1String(what))
                            .arg(m_p - m_begin));
}

void JsonByteReader::missingKey(const JsonPlace& parent, const char* key) {
    throw DecodingError(DecodingError::Kind::keyNotFound, JsonPlace{&parent, key}.text(),
                        QStringLiteral("No value for the required key \"%1\"").arg(QLatin1String(key)));
}

// Returns with the cursor still on the value when the kind matches. Otherwise it first skips the
// value, so malformed text is reported as a syntax error and not as a wrong type. Null is then
// reported apart from every other kind.
void JsonByteReader::expectKind(const JsonPlace& place, Kind kind, const char* expected) {
    const Kind found = peekKind();
    if (found == kind) {
        return;
    }
    // The place must still be valid JSON: check the value before reporting its type.
    skipValue(0);
    if (found == Kind::null) {
        throw DecodingError(DecodingError::Kind::valueNotFound, place.text(),
                            QStringLiteral("Expected %1 but found null").arg(QLatin1String(expected)));
    }
    throw DecodingError(DecodingError::Kind::typeMismatch, place.text(),
                        QStringLiteral("Expected %1 but found %2")
                            .arg(QLatin1String(expected), QLatin1String(kindWord(found))));
}

// Checks the length before comparing, so "nul" at the end of the buffer is an invalid literal and
// nothing past m_end is read. Only the word's own bytes are compared.
void JsonByteReader::literal(const char* word) {
    const size_t length = std::strlen(word);
    if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0) {
        syntaxError("invalid literal");
    }
    m_p += length;
}

// Consumes the null when it is there; otherwise it leaves the cursor where it was.
bool JsonByteReader::isNullNext() {
    if (peekKind() == Kind::null) {
        literal("null");
        return true;
    }
    return false;
}

// Trailing whitespace is allowed; any other byte left over is a syntax error.
void JsonByteReader::finish() {
    skipSpace();
    if (m_p != m_end) {
        syntaxError("garbage after the document");
    }
}

// Needs exactly four hex digits, so "00e9" gives 0x00E9. Each escape gives one UTF-16 unit: a pair
// written as two escapes becomes two consecutive units, which QString reads as one character.
char16_t JsonByteReader::readHex4() {
    if (m_end - m_p < 4) {
        syntaxError("invalid escape");
    }
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(m_p[i]);
        if (digit < 0) {
            syntaxError("invalid escape");
        }
        value = value * 16 + digit;
    }
    m_p += 4;
    return char16_t(value);
}

// Expects the cursor on the opening quote. It returns the closing quote only when no backslash or
// control byte comes before it; otherwise, or when the string never closes, it returns null. Bytes
// of 0x80 and above pass, so UTF-8 text takes this path.
const char* JsonByteReader::plainStringEnd() const {
    for (const char* p = m_p + 1; p != m_end; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch == '"') {
            return p;
        }
        if (ch == '\\' || ch < 0x20) {
            return nullptr;
        }
    }
    return nullptr;
}

// Expects the cursor on the opening quote. A string without escapes is converted in one piece and
// the cursor is left after its closing quote.
QString JsonByteReader::readString() {
    if (const char* end = plainStringEnd()) {
        QString text = QString::fromUtf8(m_p + 1, end - m_p - 1);
        m_p = end + 1;
        return text;
    }
    ++m_p; // the quote
    return readEscapedString();
}

// Scans up to the first backslash, then alternates runs of plain bytes with escapes. For example,
// a\nb gives "a", then a newline, then "b". A run ends only at an ASCII byte, so a multibyte UTF-8
// sequence is never split between two conversions.
QString JsonByteReader::readEscapedString() {
    const char* start = m_p;
    while (m_p != m_end) {
        const unsigned char ch = static_cast<unsigned char>(*m_p);
        if (ch == '"') {
            QString text = QString::fromUtf8(start, m_p - start);
            ++m_p;
            return text;
        }
        if (ch == '\\') {
            break;
        }
        if (ch < 0x20) {
            syntaxError("control character in a string");
        }
        ++m_p;
    }
    if (m_p == m_end) {
        syntaxError("unterminated string");
    }
    // With escapes: collect the pieces.
    QString text = QString::fromUtf8(start, m_p - start);
    while (m_p != m_end) {
        const unsigned char ch = static_cast<unsigned char>(*m_p);
        if (ch == '"') {
            ++m_p;
            return text;
        }
        if (ch < 0x20) {
            syntaxError("control character in a string");
        }
        if (ch != '\\') {
            const char* run = m_p;
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20) {
                ++m_p;
            }
            text += QString::fromUtf8(run, m_p - run);
            continue;
        }
        appendEscape(text);
    }
    syntaxError("unterminated string");
}

// Applies the same checks as readEscapedString and appendEscape without building the text, so a
// skipped string and a read one fail on the same input. The explicit '\0' test is needed because
// strchr also finds the terminator of its set.
void JsonByteReader::skipString() {
    if (const char* end = plainStringEnd()) {
        m_p = end + 1;
        return;
    }
    ++m_p; // the quote
    // The checks of readEscapedString and appendEscape, at the same places.
    while (m_p != m_end) {
        const unsigned char ch = static_cast<unsigned char>(*m_p);
        if (ch == '"') {
            ++m_p;
            return;
        }
        if (ch < 0x20) {
            syntaxError("control character in a string");
        }
        if (ch != '\\') {
            ++m_p;
            continue;
        }
        ++m_p;
        if (m_p == m_end) {
            syntaxError("unterminated string");
        }
        const char escape = *m_p++;
        if (escape == 'u') {
            readHex4();
        } else if (std::strchr("\"\\/bfnrt", escape) == nullptr || escape == '\0') {
            syntaxError("invalid escape");
        }
    }
    syntaxError("unterminated string");
}

void JsonByteReader::appendEscape(QString& text) {
    ++m_p; // the backslash
    if (m_p == m_end) {
        syntaxError("unterminated string");
    }
    const char escape = *m_p++;
    switch (escape) {
    case '"':
        text += QLatin1Char('"');
        break;
    case '\\':
        text += QLatin1Char('\\');
        break;
    case '/':
        text += QLatin1Char('/');
        break;
    case 'b':
        text += QLatin1Char('\b');
        break;
    case 'f':
        text += QLatin1Char('\f');
        break;
    case 'n':
        text += QLatin1Char('\n');
        break;
    case 'r':
        text += QLatin1Char('\r');
        break;
    case 't':
        text += QLatin1Char('\t');
        break;
    case 'u':
        text += QChar(readHex4());
        break;
    default:
        syntaxError("invalid escape");
    }
}

// Follows the JSON number grammar: an optional minus, then a lone 0 or one or more digits, then an
// optional fraction and exponent, each needing at least one digit. "-1.5e+3" is consumed whole. In
// "012", only the "0" is consumed, and the rest is left to the next step.
void JsonByteReader::skipNumber() {
    if (m_p != m_end && *m_p == '-') {
        ++m_p;
    }
    auto digits = [this] {
        const char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            ++m_p;
        }
        return m_p - start;
    };
    if (m_p != m_end && *m_p == '0') {
        ++m_p;
    } else if (digits() == 0) {
        syntaxError("invalid number");
    }
    if (m_p != m_end && *m_p == '.') {
        ++m_p;
        if (digits() == 0) {
            syntaxError("invalid number");
        }
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p != m_end && (*m_p == '+' || *m_p == '-')) {
            ++m_p;
        }
        if (digits() == 0) {
            syntaxError("invalid number");
        }
    }
}

// Nesting deeper than 256 arrays or objects is a syntax error, so a hostile depth cannot exhaust
// the stack. Each element or member is skipped one level deeper.
void JsonByteReader::skipValue(int depth) {
    if (depth > 256) {
        syntaxError("too deeply nested");
    }
    switch (peekKind()) {
    case Kind::null:
        literal("null");
        return;
    case Kind::boolean:
        literal(*m_p == 't' ? "true" : "false");
        return;
    case Kind::number:
        skipNumber();
        return;
    case Kind::string:
        skipString();
        return;
    case Kind::array:
        readArrayHere([&](qsizetype) { skipValue(depth + 1); });
        return;
    case Kind::object:
        readObjectHere([&](const QByteArray&) { skipValue(depth + 1); });
        return;
    }
}

// With no escape, the key returned is a raw view into the input buffer, not a copy, and is valid
// only while the buffer lives. A key with escapes is decoded and re-encoded into an array of its
// own.
QByteArray JsonByteReader::readKey() {
    const char* start = m_p + 1;
    const char* p = start;
    while (p != m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) {
        ++p;
    }
    if (p != m_end && *p == '"') {
        m_p = p + 1;
        return QByteArray::fromRawData(start, p - start);
    }
    return readString().toUtf8();
}

QString JsonByteReader::requiredString(const JsonPlace& place) {
    expectKind(place, Kind::string, "String");
    return readString();
}

// A null is consumed and gives nullopt; any other kind must be a string.
std::optional<QString> JsonByteReader::optionalString(const JsonPlace& place) {
    if (isNullNext()) {
        return std::nullopt;
    }
    return requiredString(place);
}

bool JsonByteReader::requiredBool(const JsonPlace& place) {
    expectKind(place, Kind::boolean, "Bool");
    const bool value = *m_p == 't';
    literal(value ? "true" : "false");
    return value;
}

// skipNumber first checks the text, and then it is converted. A value too large for a double, such
// as 1e999, fails either the ok flag or the finiteness test and is reported as corrupted data.
double JsonByteReader::requiredNumber(const JsonPlace& place) {
    expectKind(place, Kind::number, "Number");
    const char* start = m_p;
    skipNumber();
    bool ok = false;
    const double value = QByteArray::fromRawData(start, m_p - start).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, place.text(),
                            QStringLiteral("The number does not fit a double"));
    }
    return value;
}

// Looks ahead without moving the cursor. It needs a quote, 36 characters with dashes at 8, 13, 18
// and 23 and hex digits of either case elsewhere, then a closing quote at index 37. Any escape or
// other layout gives nullopt.
std::optional<QUuid> JsonByteReader::plainUuid() const {
    if (m_end - m_p < 38 || m_p[37] != '"') {
        return std::nullopt;
    }
    const char* text = m_p + 1;
    uchar bytes[16];
    int at = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[at++] = uchar(high * 16 + low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

QUuid JsonByteReader::requiredUuid(const JsonPlace& place) {
    expectKind(place, Kind::string, "String");
    if (const std::optional<QUuid> plain = plainUuid()) {
        // 38 bytes: both quotes and the 36 characters between them.
        m_p += 38;
        return *plain;
    }
    // The slow path for a string with escapes: the decoded text must have the same 36-character
    // layout before QUuid parses it.
    const QString text = readString();
    bool wellFormed = text.size() == 36;
    for (qsizetype i = 0; wellFormed && i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        wellFormed = dash ? text[i] == QLatin1Char('-') : isHex(text[i].unicode());
    }
    if (!wellFormed) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, place.text(),
                            QStringLiteral("Attempted to decode UUID from invalid UUID string"));
    }
    return QUuid::fromString(text);
}
