#include "core/PoolHandoff.h"

#include "core/SharedResult.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>

namespace {
std::atomic<int> pendingHandoffs{0};
// Counts hand-backs, so that the drain sleeps until the next one (or its patience ends).
std::mutex handBackMutex;
std::condition_variable handedBack;
quint64 handBacks = 0;

void noteHandBack() {
    {
        const std::lock_guard lock(handBackMutex);
        ++handBacks;
    }
    handedBack.notify_all();
}
} // namespace

// The posted call's hold on the handoff: when Qt drops the call unrun (its context went, or the event
// queue is torn down) the handoff is settled here, without resuming anything.
class PoolHandoff::Delivery {
public:
    explicit Delivery(std::shared_ptr<PoolHandoff> handoff)
        : m_handoff(std::move(handoff)) {}
    ~Delivery() { m_handoff->settle(); }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void run() { m_handoff->resume(); }

private:
    std::shared_ptr<PoolHandoff> m_handoff;
};

PoolHandoff::PoolHandoff(std::coroutine_handle<> awaiting)
    : m_awaiting(awaiting) {}

std::shared_ptr<PoolHandoff> PoolHandoff::start(QObject* context, std::coroutine_handle<> awaiting) {
    QObject* target = context ? context : QCoreApplication::instance();
    Q_ASSERT_X(target, "PoolHandoff", "pool work is awaited where nothing on the thread can take it back");
    Q_ASSERT_X(target->thread() == QThread::currentThread(), "PoolHandoff",
               "the context lives on another thread than the awaiting coroutine");
    std::shared_ptr<PoolHandoff> handoff(new PoolHandoff(awaiting));
    handoff->m_context = target;
    ++pendingHandoffs;
    // Runs on the context's thread as it is destroyed; waits for a hand-back posting to it meanwhile.
    const std::weak_ptr<PoolHandoff> watched = handoff;
    handoff->m_watch = QObject::connect(target, &QObject::destroyed, [watched] {
        if (const std::shared_ptr<PoolHandoff> alive = watched.lock()) {
            const std::lock_guard lock(alive->m_mutex);
            alive->m_context = nullptr;
        }
    });
    return handoff;
}

PoolHandoff::~PoolHandoff() {
    QObject::disconnect(m_watch);
    settle();
}

void PoolHandoff::handBack() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_context) {
            settle();
        } else {
            auto delivery = std::make_shared<Delivery>(shared_from_this());
            QMetaObject::invokeMethod(
                m_context, [delivery] { delivery->run(); }, Qt::QueuedConnection);
        }
    }
    noteHandBack();
}

void PoolHandoff::forget() {
    {
        const std::lock_guard lock(m_mutex);
        m_awaiting = nullptr;
    }
    settle();
}

void PoolHandoff::resume() {
    std::coroutine_handle<> awaiting;
    {
        const std::lock_guard lock(m_mutex);
        std::swap(awaiting, m_awaiting);
    }
    settle();
    if (awaiting) {
        awaiting.resume();
    }
}

void PoolHandoff::settle() {
    if (!m_settled.exchange(true)) {
        --pendingHandoffs;
    }
}

int PoolHandoff::pending() {
    return pendingHandoffs.load();
}

bool PoolHandoff::drain(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        SharedResultBase::abandonAll();
        quint64 seen = 0;
        {
            const std::lock_guard lock(handBackMutex);
            seen = handBacks;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (pending() == 0) {
            return true;
        }
        std::unique_lock lock(handBackMutex);
        if (!handedBack.wait_until(lock, deadline, [seen] { return handBacks != seen; })) {
            return false; // work still runs on a pool: not waited for
        }
    }
}
