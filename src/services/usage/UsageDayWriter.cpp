#include "services/usage/UsageDayWriter.h"

#include <algorithm>

UsageDayWriter::UsageDayWriter(const QString& date, Sink sink, qsizetype pieceBytes)
    : m_sink(std::move(sink))
    , m_pieceBytes(std::max<qsizetype>(pieceBytes, 1)) {
    // Room for a piece and the record that ends it, reserved once.
    m_out.reserve(std::min<qsizetype>(m_pieceBytes, defaultPieceBytes) + 4096);
    start(date);
}

void UsageDayWriter::start(const QString& date) {
    m_out.append("{\"date\":");
    text(date);
    m_out.append(",\"sessions\":[");
}

qint64 UsageDayWriter::finish() {
    m_out.append("]}");
    handOn();
    return m_handedOn;
}

void UsageDayWriter::handOn() {
    if (m_out.isEmpty()) {
        return;
    }
    m_sink(QByteArrayView(m_out));
    m_handedOn += m_out.size();
    // Emptied with its room kept for the next piece.
    m_out.resize(0);
}

void UsageDayWriter::text(QByteArrayView utf8) {
    m_out.append('"');
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 0x20 && ch != '"' && ch != '\\') {
            continue;
        }
        m_out.append(run, p - run);
        run = p + 1;
        switch (ch) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escaped[6] = {'\\', 'u', '0', '0', hex[ch >> 4], hex[ch & 0xf]};
            m_out.append(escaped, 6);
        }
        }
    }
    m_out.append(run, end - run);
    m_out.append('"');
}

void UsageDayWriter::uuid(const QUuid& id) {
    // "8-4-4-4-12" upper-case hexadecimal digits, written in place: one id a session and one a capture
    // would otherwise cost two buffers each.
    static const char hex[] = "0123456789ABCDEF";
    char text[38];
    char* out = text;
    *out++ = '"';
    const auto digits = [&out](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) {
            *out++ = hex[(value >> shift) & 0xf];
        }
    };
    digits(id.data1, 8);
    *out++ = '-';
    digits(id.data2, 4);
    *out++ = '-';
    digits(id.data3, 4);
    *out++ = '-';
    digits(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i) {
        digits(id.data4[i], 2);
    }
    *out++ = '"';
    m_out.append(text, out - text);
}

void UsageDayWriter::dateTime(const QDateTime& moment) {
    m_out.append('"');
    usageday::appendDateTime(m_out, moment);
    m_out.append('"');
}
