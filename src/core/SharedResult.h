#pragma once

#include "core/Attempt.h"
#include "core/PoolHandoff.h"

#include <QCoroTask> // std::coroutine_handle (moc cannot parse <coroutine> itself)

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The one result of a piece of work that any number of coroutines wait for: set once, to a value or a
// failure, from any thread; whatever sets it first wins and later settings are ignored. Every waiter
// resumes with it on the thread it waits on, from that thread's events (through a PoolHandoff), as an
// Attempt: the value, or the failure. A waiter destroyed while it waits is forgotten. A result still
// unset when the application ends is failed with WorkAbandoned by PoolHandoff::drain(), so no coroutine
// waits for work that may never end.
class SharedResultBase : public std::enable_shared_from_this<SharedResultBase> {
public:
    SharedResultBase(const SharedResultBase&) = delete;
    SharedResultBase& operator=(const SharedResultBase&) = delete;
    virtual ~SharedResultBase() = default;

    bool isSet() const { return m_set.load(std::memory_order_acquire); }
    // Sets the failure unless the result is set; whether this call set it.
    bool setFailure(std::exception_ptr failure);

    // Fails every result not yet set with WorkAbandoned (the application ends).
    static void abandonAll();

protected:
    SharedResultBase() = default;
    // Counts the result among those abandonAll() reaches.
    static void enlist(const std::shared_ptr<SharedResultBase>& result);
    // Keeps what `store` stores and hands every waiter back, unless the result is set.
    bool settle(const std::function<void()>& store);
    // Adds a waiter unless the result is set; whether it will be handed back.
    bool addWaiter(const std::shared_ptr<PoolHandoff>& waiter);
    std::exception_ptr failure() const { return m_failure; }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_set{false};
    std::exception_ptr m_failure;
    std::vector<std::shared_ptr<PoolHandoff>> m_waiters;
};

template <typename T>
class SharedResult final : public SharedResultBase {
    struct Private {};

public:
    explicit SharedResult(Private) {}

    static std::shared_ptr<SharedResult> make() {
        auto result = std::make_shared<SharedResult>(Private{});
        enlist(result);
        return result;
    }

    // Sets the value unless the result is set; whether this call set it.
    bool setValue(T value) {
        return settle([this, &value] { m_value.emplace(std::move(value)); });
    }

    // What the result is, once set.
    Attempt<T> outcome() const {
        if (const std::exception_ptr failed = failure()) {
            return Attempt<T>(detail::Caught<T>{std::in_place_index<1>, failed});
        }
        return Attempt<T>(detail::Caught<T>{std::in_place_index<0>, *m_value});
    }

    // `co_await result->wait()`: the outcome once the result is set (at once when it is).
    class Waiter {
    public:
        explicit Waiter(std::shared_ptr<SharedResult> result)
            : m_result(std::move(result)) {}
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;
        ~Waiter() {
            if (m_handoff) {
                m_handoff->forget();
            }
        }

        bool await_ready() const noexcept { return m_result->isSet(); }
        bool await_suspend(std::coroutine_handle<> awaiting) {
            m_handoff = PoolHandoff::start(nullptr, awaiting);
            if (m_result->addWaiter(m_handoff)) {
                return true;
            }
            m_handoff->forget(); // set meanwhile: go on at once
            m_handoff.reset();
            return false;
        }
        Attempt<T> await_resume() const { return m_result->outcome(); }

    private:
        std::shared_ptr<SharedResult> m_result;
        std::shared_ptr<PoolHandoff> m_handoff;
    };

    Waiter wait() { return Waiter(std::static_pointer_cast<SharedResult>(shared_from_this())); }

private:
    std::optional<T> m_value;
};
