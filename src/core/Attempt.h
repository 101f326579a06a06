#pragma once

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/WorkAbandoned.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What an awaited operation gave: its value (none for a task without one), or what it threw.
template <typename T>
class Attempt {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    explicit Attempt(detail::Caught<T> result)
        : m_result(std::move(result)) {}

    bool succeeded() const { return m_result.index() == 0; }
    explicit operator bool() const { return succeeded(); }

    // The value; only after a success.
    const Value& value() const& { return std::get<0>(m_result); }
    Value&& value() && { return std::get<0>(std::move(m_result)); }

    // What it threw; null after a success.
    std::exception_ptr failure() const {
        const auto* failure = std::get_if<1>(&m_result);
        return failure ? *failure : std::exception_ptr();
    }
    // The failure's text for the user (Error::describe); empty after a success.
    QString description() const { return succeeded() ? QString() : Error::describe(failure()); }
    // The failure as an error of type E, when it is one.
    template <typename E>
    std::optional<E> failureAs() const {
        if (succeeded()) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(failure());
        } catch (const E& error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    detail::Caught<T> m_result;
};

// The one way a service's coroutine awaits work on behalf of an object (usually `this`):
//
//     const Attempt<Timer> timer = co_await attempt(this, m_client.currentTimer(teamId));
//     if (!timer) { setError(...timer.failure()...); co_return; }
//
// It returns the task's value or its failure, so the caller needs no try/catch of its own. When the
// owner was destroyed while the task ran, it throws WorkAbandoned instead: the calling coroutine ends
// there, without touching its object, and so do the coroutines that await it; whoever started the work
// (runDetached, settled, whenDone) drops it without a word. A WorkAbandoned of the task itself (an owner
// further down died) is passed on the same way.
template <typename T>
QCoro::Task<Attempt<T>> attempt(const QObject* owner, QCoro::Task<T> task) {
    const QPointer<const QObject> alive(owner);
    detail::Caught<T> result = co_await detail::caught(std::move(task));
    if (!alive) {
        throw WorkAbandoned();
    }
    if (const auto* failure = std::get_if<1>(&result); failure && WorkAbandoned::is(*failure)) {
        std::rethrow_exception(*failure);
    }
    co_return Attempt<T>(std::move(result));
}

// attempt() for work whose failure the caller passes on: the task's value, or its failure thrown again.
// Like attempt(), it ends the calling coroutine with WorkAbandoned once the owner is gone.
template <typename T>
QCoro::Task<T> owned(const QObject* owner, QCoro::Task<T> task) {
    Attempt<T> outcome = co_await attempt(owner, std::move(task));
    if (!outcome) {
        std::rethrow_exception(outcome.failure());
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(outcome).value();
    }
}

// A callback for later (a timer, a signal, another object's hook) that runs work(object, args...) while
// the object lives and does nothing once it is gone; work returns a task, and so does the callback.
// For callbacks that must not keep their owner alive.
template <typename T, typename Work>
auto whileAliveCallback(T* object, Work work) {
    return [alive = QPointer<T>(object), work = std::move(work)](auto&&... args) -> QCoro::Task<> {
        if (alive) {
            return work(*alive, std::forward<decltype(args)>(args)...);
        }
        return []() -> QCoro::Task<> { co_return; }();
    };
}
