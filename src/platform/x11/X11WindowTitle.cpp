#include "platform/x11/X11WindowTitle.h"

#include "platform/x11/X11Properties.h"

namespace {
constexpr char escape = '\x1b';
constexpr uchar controlSequence = 0x9b; // CSI: the direction marks of compound text
constexpr char startOfText = '\x02';    // ends the character set's name in an extended segment

// Bytes cut at maxBytes, less a UTF-8 character the cut split.
QByteArray cutAt(const QByteArray& bytes, quint32 maxBytes) {
    if (bytes.size() <= qsizetype(maxBytes)) {
        return bytes;
    }
    qsizetype end = qsizetype(maxBytes);
    qsizetype start = end;
    while (start > 0 && (uchar(bytes[start - 1]) & 0xc0) == 0x80) {
        --start; // continuation bytes back to their lead byte
    }
    if (start > 0 && uchar(bytes[start - 1]) >= 0xc0) {
        const auto lead = uchar(bytes[start - 1]);
        const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (end - (start - 1) < length) {
            end = start - 1; // the character does not end before the cut
        }
    }
    return bytes.left(end);
}

// Compound text, read one escape sequence or character at a time. Each half of the byte range (GL:
// 0x20–0x7f, GR: 0xa0–0xff) is Latin-1 until an escape sequence designates another set to it.
class CompoundTextReader {
public:
    explicit CompoundTextReader(const QByteArray& bytes)
        : m_bytes(bytes) {}

    QString read() {
        while (m_at < m_bytes.size()) {
            const auto byte = uchar(m_bytes[m_at++]);
            if (byte == uchar(escape)) {
                escapeSequence();
            } else if (byte == controlSequence) {
                skipControlSequence();
            } else if (byte == '\t' || byte == '\n' || (byte >= 0x20 && byte < 0x7f)) {
                character(byte, m_leftLatin1 || byte == ' ' || byte < 0x20);
            } else if (byte >= 0xa0) {
                character(byte, m_rightLatin1);
            }
        }
        return m_text;
    }

private:
    void character(uchar byte, bool latin1) {
        if (latin1) {
            append(QString(QChar(byte)));
        } else if (!m_lastUnknown) {
            m_text += QChar(QChar::ReplacementCharacter); // a run in another set: one mark
            m_lastUnknown = true;
        }
    }
    void append(const QString& text) {
        m_text += text;
        m_lastUnknown = false;
    }

    // ESC, intermediate bytes (0x20–0x2f), a final byte (0x30–0x7e).
    void escapeSequence() {
        QByteArray intermediates;
        while (m_at < m_bytes.size() && uchar(m_bytes[m_at]) >= 0x20 && uchar(m_bytes[m_at]) <= 0x2f) {
            intermediates += m_bytes[m_at++];
        }
        if (m_at >= m_bytes.size()) {
            return;
        }
        const char final = m_bytes[m_at++];
        if (intermediates == "(") {
            m_leftLatin1 = final == 'B' || final == 'J'; // ASCII, JIS-Roman
        } else if (intermediates == "-") {
            m_rightLatin1 = final == 'A';
        } else if (intermediates == ")" || intermediates == "$)") {
            m_rightLatin1 = false;
        } else if (intermediates == "$(" || intermediates == "$") {
            m_leftLatin1 = false;
        } else if (intermediates == "%" && final == 'G') {
            utf8Segment();
        } else if (intermediates == "%/" && final >= '0' && final <= '4') {
            extendedSegment();
        }
    }

    // UTF-8 up to ESC % @ (or the end).
    void utf8Segment() {
        static const QByteArray end = QByteArray(1, escape) + "%@";
        const qsizetype stop = m_bytes.indexOf(end, m_at);
        const qsizetype length = (stop < 0 ? m_bytes.size() : stop) - m_at;
        append(QString::fromUtf8(m_bytes.mid(m_at, length)));
        m_at += length + (stop < 0 ? 0 : end.size());
    }

    // Two length bytes (M, L: (M − 128) × 128 + L − 128 bytes follow), the set's name, STX, the text.
    void extendedSegment() {
        if (m_at + 2 > m_bytes.size()) {
            m_at = m_bytes.size();
            return;
        }
        const qsizetype length =
            (qsizetype(uchar(m_bytes[m_at])) - 128) * 128 + uchar(m_bytes[m_at + 1]) - 128;
        m_at += 2;
        const QByteArray segment = m_bytes.mid(m_at, qMax<qsizetype>(length, 0));
        m_at += segment.size();
        const qsizetype nameEnd = segment.indexOf(startOfText);
        const QByteArray name = segment.left(qMax<qsizetype>(nameEnd, 0)).toLower();
        const QByteArray text = nameEnd < 0 ? QByteArray() : segment.mid(nameEnd + 1);
        if (name == "utf-8" || name == "iso10646-1") {
            append(QString::fromUtf8(text));
        } else if (name == "iso8859-1") {
            append(QString::fromLatin1(text));
        } else if (!text.isEmpty()) {
            character(0, false);
        }
    }

    // CSI, parameter bytes (0x30–0x3f), intermediate bytes (0x20–0x2f), a final byte (0x40–0x7e).
    void skipControlSequence() {
        while (m_at < m_bytes.size() && uchar(m_bytes[m_at]) >= 0x20 && uchar(m_bytes[m_at]) <= 0x3f) {
            ++m_at;
        }
        if (m_at < m_bytes.size()) {
            ++m_at;
        }
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    bool m_leftLatin1 = true;
    bool m_rightLatin1 = true;
    bool m_lastUnknown = false;
    QString m_text;
};
} // namespace

std::optional<QString> X11WindowTitle::read(X11Properties& properties, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const xcb_atom_t utf8String = properties.atom("UTF8_STRING");
    const xcb_atom_t compoundText = properties.atom("COMPOUND_TEXT");
    // Both asked for before either answer is awaited.
    const xcb_get_property_cookie_t netCookie =
        properties.ask(window, properties.atom("_NET_WM_NAME"), utf8String, maximumBytes);
    const xcb_get_property_cookie_t legacyCookie =
        properties.ask(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, maximumBytes);
    const std::optional<X11Properties::Value> net = properties.take(netCookie);
    const std::optional<X11Properties::Value> legacy = properties.take(legacyCookie);
    if (net && net->type == utf8String && utf8String != XCB_ATOM_NONE) {
        const QString title = QString::fromUtf8(cutAt(net->bytes, maximumBytes)).trimmed();
        if (!title.isEmpty()) {
            return title;
        }
    }
    if (legacy && legacy->format == 8) {
        const QString title =
            decode(cutAt(legacy->bytes, maximumBytes), legacy->type, utf8String, compoundText).trimmed();
        if (!title.isEmpty()) {
            return title;
        }
    }
    return std::nullopt;
}

QString X11WindowTitle::decode(const QByteArray& bytes, xcb_atom_t type, xcb_atom_t utf8String,
                               xcb_atom_t compoundText) {
    if (type == utf8String && type != XCB_ATOM_NONE) {
        return QString::fromUtf8(bytes);
    }
    if (type == compoundText && type != XCB_ATOM_NONE) {
        return fromCompoundText(bytes);
    }
    return QString::fromLatin1(bytes); // STRING, and any other 8-bit text
}

QString X11WindowTitle::fromCompoundText(const QByteArray& bytes) {
    return CompoundTextReader(bytes).read();
}
