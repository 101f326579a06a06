/*
 * Settles a shared result once and hands its waiters back, and keeps a process-wide list of open
 * results for abandonAll(). settle() stores and takes the waiters under the result's mutex, then
 * hands them back outside it.
 */
#include "core/SharedResult.h"

#include "core/WorkAbandoned.h"

namespace {
std::mutex openResultsMutex;
// The results not yet set (and some set since, dropped at the next enlisting).
std::vector<std::weak_ptr<SharedResultBase>> openResults;
} // namespace

bool SharedResultBase::setFailure(std::exception_ptr failure) {
    return settle([this, &failure] { m_failure = std::move(failure); });
}

bool SharedResultBase::settle(const std::function<void()>& store) {
    std::vector<std::shared_ptr<PoolHandoff>> waiters;
    {
        const std::lock_guard lock(m_mutex);
        if (m_set.load(std::memory_order_relaxed)) {
            return false;
        }
        store();
        // The release store pairs with isSet()'s acquire, so a thread that sees true also sees
        // what store() kept.
        m_set.store(true, std::memory_order_release);
        std::swap(waiters, m_waiters);
    }
    // handBack() runs after the lock is released, so m_mutex is not held while waiters are handed
    // back.
    for (const std::shared_ptr<PoolHandoff>& waiter : waiters) {
        waiter->handBack();
    }
    return true;
}

bool SharedResultBase::addWaiter(const std::shared_ptr<PoolHandoff>& waiter) {
    const std::lock_guard lock(m_mutex);
    if (m_set.load(std::memory_order_relaxed)) {
        return false;
    }
    m_waiters.push_back(waiter);
    return true;
}

void SharedResultBase::enlist(const std::shared_ptr<SharedResultBase>& result) {
    const std::lock_guard lock(openResultsMutex);
    // Dropping results that are gone or set here keeps the list from growing with finished work.
    std::erase_if(openResults, [](const std::weak_ptr<SharedResultBase>& open) {
        const std::shared_ptr<SharedResultBase> alive = open.lock();
        return !alive || alive->isSet();
    });
    openResults.push_back(result);
}

void SharedResultBase::abandonAll() {
    std::vector<std::weak_ptr<SharedResultBase>> open;
    {
        const std::lock_guard lock(openResultsMutex);
        // Swapping empties the list under the lock. Failures are then set without holding
        // openResultsMutex, and a result already set ignores setFailure().
        std::swap(open, openResults);
    }
    for (const std::weak_ptr<SharedResultBase>& each : open) {
        if (const std::shared_ptr<SharedResultBase> result = each.lock()) {
            result->setFailure(std::make_exception_ptr(WorkAbandoned()));
        }
    }
}
