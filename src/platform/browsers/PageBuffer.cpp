#include "platform/browsers/PageBuffer.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

PageBuffer::PageBuffer(qsizetype size) {
    if (size <= 0) {
        return;
    }
    void* pages = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(pages);
    m_size = size;
    m_mapped = size;
}

PageBuffer::~PageBuffer() {
    release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void PageBuffer::release() {
    if (m_data) {
        ::munmap(m_data, size_t(m_mapped));
    }
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

std::optional<PageBuffer> PageBuffer::readFile(const QString& path, qint64 maximumBytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<PageBuffer> buffer;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maximumBytes) {
        try {
            buffer.emplace(qsizetype(status.st_size));
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return std::nullopt;
        }
        // The size measured: a file that shrank since ends where its bytes end.
        qsizetype filled = 0;
        while (filled < buffer->m_size) {
            const ssize_t got = ::read(fd, buffer->m_data + filled, size_t(buffer->m_size - filled));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                buffer.reset();
                break;
            }
            if (got == 0) {
                buffer->m_size = filled;
                break;
            }
            filled += got;
        }
    }
    ::close(fd);
    return buffer;
}
