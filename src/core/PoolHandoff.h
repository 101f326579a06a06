#pragma once

#include <QCoroTask> // std::coroutine_handle (moc cannot parse <coroutine> itself)
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <mutex>

class QObject;

// The way back from a pool thread to a coroutine waiting for the work it handed there (see onPool in
// core/PoolAwaiter.h). The resumption is posted to a context object on the awaiting thread (the
// application by default) and runs there from the event loop; once the context is gone it is dropped,
// and so is a resumption still queued when the context goes. What the queued call holds (this handoff)
// frees memory and nothing else when it is dropped, so dropping it while the application's event
// queue is torn down posts nothing and awaits nothing.
class PoolHandoff : public std::enable_shared_from_this<PoolHandoff> {
public:
    // Made on the awaiting thread as the work is handed to the pool, for the coroutine that waits.
    static std::shared_ptr<PoolHandoff> start(QObject* context, std::coroutine_handle<> awaiting);
    ~PoolHandoff();
    PoolHandoff(const PoolHandoff&) = delete;
    PoolHandoff& operator=(const PoolHandoff&) = delete;

    // On the pool thread, once the work's outcome is kept: posts the resumption to the context, or
    // drops it when the context is gone.
    void handBack();
    // On the awaiting thread, when the awaiting coroutine is destroyed before it was resumed: a
    // resumption still to come does nothing.
    void forget();

    // Held by a coroutine for as long as it waits, through this thread's events, for pool work that
    // another coroutine awaits (a named local before its co_await; a question waiting for the session
    // read another one started): drain() counts it as pending, so it delivers what resumes it too.
    class Waiting {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    };

    // How many handoffs have neither resumed their coroutine nor been dropped, and how many coroutines
    // hold a Waiting.
    static int pending();
    // Before the application goes: waits for the global pool's work and delivers this thread's queued
    // calls (the resumptions posted meanwhile, and what the resumed coroutines post for those that
    // wait for them), again until none is pending, so no coroutine, continuation or queued call of
    // pool work outlives the application. A private pool is waited for by its owner (before that owner
    // goes); its resumptions are delivered here too. GUI thread; may be called more than once.
    static void drain();

private:
    explicit PoolHandoff(std::coroutine_handle<> awaiting);
    // On the context's thread, from the posted call.
    void resume();
    // Counts this handoff out of pending() (once).
    void settle();

    class Delivery;

    std::mutex m_mutex;
    QObject* m_context = nullptr; // null once it is gone
    std::coroutine_handle<> m_awaiting;
    QMetaObject::Connection m_watch;
    std::atomic<bool> m_settled{false};
};
