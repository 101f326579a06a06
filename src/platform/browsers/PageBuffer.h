#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A buffer of whole memory pages of its own, mapped for it alone and given back to the system the
// moment it goes. For a few megabytes read and dropped at once on a pool thread (a browser's session
// file): the C library's heap would keep such a block resident. Once it has freed one block that large
// it serves the next from the thread's heap arena, whose free top no trim gives back.
class PageBuffer {
public:
    PageBuffer() = default;
    // Room for that many bytes, zero-filled; throws std::bad_alloc when it cannot be mapped.
    explicit PageBuffer(qsizetype size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() { return m_data; }
    const char* constData() const { return m_data; }
    qsizetype size() const { return m_size; }
    // The bytes, viewed without a copy: valid while the buffer lives and is not moved from.
    QByteArray view() const { return QByteArray::fromRawData(m_data, m_size); }

    // The bytes of the regular file at the path when it holds at most maximumBytes, opened without
    // blocking (a FIFO in its place is refused); none for anything else or a failed read.
    static std::optional<PageBuffer> readFile(const QString& path, qint64 maximumBytes);

private:
    void release();

    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_mapped = 0;
};
