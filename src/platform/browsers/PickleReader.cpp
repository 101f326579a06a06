#include "platform/browsers/PickleReader.h"

#include <algorithm>

std::optional<qint32> PickleReader::int32() {
    if (m_end - m_offset < 4) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | quint8(m_data[m_offset + i]);
    }
    m_offset += 4;
    return qint32(value);
}

std::optional<PickleReader::Span> PickleReader::string(int width) {
    const std::optional<qint32> length = int32();
    if (!length || *length < 0 || qint64(*length) * width > m_end - m_offset) {
        return std::nullopt;
    }
    const Span span{m_offset, qsizetype(*length) * width};
    m_offset = std::min(m_end, m_offset + ((span.size + 3) & ~qsizetype(3)));
    return span;
}

QString PickleReader::utf8(const QByteArray& file, Span span) {
    return QString::fromUtf8(file.constData() + span.offset, span.size);
}

QString PickleReader::utf16(const QByteArray& file, Span span) {
    QString text(span.size / 2, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData() + span.offset);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    return text;
}
