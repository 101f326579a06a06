#pragma once

#include <QCoroTask> // std::coroutine_handle (moc cannot parse <coroutine> itself)
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class QObject;

// The way back from a pool thread to a coroutine waiting for the work it handed there (see onPool in
// core/PoolAwaiter.h). The resumption is posted to a context object on the awaiting thread (the
// application by default) and runs there from the event loop; once the context is gone it is dropped,
// and so is a resumption still queued when the context goes. What the queued call holds (this handoff)
// frees memory and nothing else when it is dropped, so dropping it while the application's event
// queue is torn down posts nothing and awaits nothing. A handoff may also be handed back from the
// awaiting thread itself (a SharedResult set there).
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

    // How many handoffs have neither resumed their coroutine nor been dropped.
    static int pending();
    // As the application ends, on the GUI thread: fails every shared result not yet set (see
    // SharedResult: the questions waiting for a browser's session read among them), then delivers this
    // thread's queued calls (the resumptions posted meanwhile, and what the resumed coroutines post next)
    // until none is pending, or until `patience` has passed: work still running on a pool (a read of a
    // file on a mount that stopped answering) is not waited for beyond it. Whether nothing is left
    // pending. May be called more than once.
    static bool drain(std::chrono::milliseconds patience = defaultPatience);
    static constexpr std::chrono::milliseconds defaultPatience{250};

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
