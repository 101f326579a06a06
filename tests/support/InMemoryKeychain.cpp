/*
 * Keeps the items in a QMap and counts every call before choosing its outcome, so failed and
 * unreadable calls are counted too. An armed failure is used up by the next set or delete, which
 * throws before the map is touched.
 */
#include "InMemoryKeychain.h"

#include "support/TestData.h"

#include "platform/secrets/KeychainError.h"

#include <utility>

QCoro::Task<std::optional<QString>> InMemoryKeychain::getValue(QString key) {
    ++m_getCount;
    if (m_unreadable) {
        co_return std::nullopt;
    }
    // Trimmed as the real store trims what it reads.
    const std::optional<QString> stored = item(key);
    co_return stored ? std::optional<QString>(stored->trimmed()) : std::nullopt;
}

QCoro::Task<> InMemoryKeychain::setValue(QString value, QString key) {
    ++m_setCount;
    // std::exchange disarms the failure as it reads it, so only the one next call fails.
    if (const auto status = std::exchange(m_failNextSet, std::nullopt)) {
        throw KeychainError::saveFailed(*status);
    }
    m_items.insert(key, value);
    co_return;
}

QCoro::Task<> InMemoryKeychain::deleteValue(QString key) {
    ++m_deleteCount;
    if (const auto status = std::exchange(m_failNextDelete, std::nullopt)) {
        throw KeychainError::deleteFailed(*status);
    }
    // Removing a missing key does nothing, so deleting an absent item succeeds.
    m_items.remove(key);
    co_return;
}

void InMemoryKeychain::putItem(const QString& key, const QString& value) {
    m_items.insert(onHeap(key), onHeap(value));
}

std::optional<QString> InMemoryKeychain::item(const QString& key) const {
    const auto found = m_items.constFind(key);
    if (found == m_items.cend()) {
        return std::nullopt;
    }
    return *found;
}
