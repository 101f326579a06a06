#pragma once

#include "core/PoolHandoff.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Awaits work run on a thread pool: the awaiting coroutine resumes on its own thread, from the event
// loop, with the work's value, or the work's exception is thrown there again. The work, and whatever it
// holds, is destroyed on the pool thread once it has run, so what it was given (a reply's megabytes,
// a copy of a list) is freed there too. The way back is a PoolHandoff: the resumption is posted to the
// context (the application when none) and dropped once that is gone. The pool is the global one when
// none is given; a pool of one thread runs the works in the order they were handed to it, and they
// are handed back in that order.
template <typename T>
class PoolAwaiter {
public:
    PoolAwaiter(std::function<T()> work, QThreadPool* pool = nullptr, QObject* context = nullptr)
        : m_work(std::move(work))
        , m_pool(pool ? pool : QThreadPool::globalInstance())
        , m_context(context) {}
    ~PoolAwaiter() {
        if (m_handoff) {
            m_handoff->forget();
        }
    }
    PoolAwaiter(const PoolAwaiter&) = delete;
    PoolAwaiter& operator=(const PoolAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting) {
        m_handoff = PoolHandoff::start(m_context, awaiting);
        m_pool->start([work = std::move(m_work), outcome = m_outcome, handoff = m_handoff]() mutable {
            try {
                outcome->value.emplace(work());
            } catch (...) {
                outcome->failure = std::current_exception();
            }
            work = nullptr;
            handoff->handBack();
        });
    }

    T await_resume() {
        if (m_outcome->failure) {
            std::rethrow_exception(m_outcome->failure);
        }
        return std::move(*m_outcome->value);
    }

private:
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };

    std::function<T()> m_work;
    QThreadPool* m_pool;
    QObject* m_context;
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
    std::shared_ptr<PoolHandoff> m_handoff;
};

// The one way off the GUI thread: runs the work on the pool (the global one when none is given) and
// returns its value, or throws what it threw, to the coroutine that awaits it, on that coroutine's
// thread. See PoolAwaiter.
template <typename T>
QCoro::Task<T> onPool(std::function<T()> work, QThreadPool* pool = nullptr) {
    PoolAwaiter<T> awaiter(std::move(work), pool);
    T value = co_await awaiter;
    co_return value;
}
