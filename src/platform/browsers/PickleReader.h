#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Little-endian reads within one command's payload of a browser's session log; every read is
// bounds-checked and a read past the payload's end gives none.
class PickleReader {
public:
    // Where a string's bytes are in the file; decoded only for the tabs that are looked at.
    struct Span {
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    PickleReader(const QByteArray& file, qsizetype offset, qsizetype size)
        : m_data(file.constData())
        , m_offset(offset)
        , m_end(offset + size) {}

    std::optional<qint32> int32();
    // A pickled string: its length, its bytes (of the given width), padded to four bytes.
    std::optional<Span> string(int width);

    static QString utf8(const QByteArray& file, Span span);
    static QString utf16(const QByteArray& file, Span span);

private:
    const char* m_data;
    qsizetype m_offset;
    qsizetype m_end;
};
