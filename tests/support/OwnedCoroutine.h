#pragma once

#include <QCoroTask> // std::coroutine_handle (moc cannot parse <coroutine> itself)

#include <exception>

// A coroutine whose frame belongs to the test: it runs at once, stops at its end without freeing
// itself, and is destroyed with this object, resumed or not. For awaiting a helper directly and seeing
// whether, and how, it resumed the coroutine; a frame left waiting is freed here all the same.
class OwnedCoroutine {
public:
    struct promise_type {
        OwnedCoroutine get_return_object() {
            return OwnedCoroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::exception_ptr failure;
    };

    explicit OwnedCoroutine(std::coroutine_handle<promise_type> handle)
        : m_handle(handle) {}
    OwnedCoroutine(OwnedCoroutine&& other) noexcept
        : m_handle(other.m_handle) {
        other.m_handle = nullptr;
    }
    OwnedCoroutine(const OwnedCoroutine&) = delete;
    OwnedCoroutine& operator=(const OwnedCoroutine&) = delete;
    OwnedCoroutine& operator=(OwnedCoroutine&&) = delete;
    ~OwnedCoroutine() { destroy(); }

    // Ran to its end.
    bool finished() const { return m_handle && m_handle.done(); }
    std::exception_ptr failure() const { return m_handle ? m_handle.promise().failure : nullptr; }
    // Destroys the frame now, wherever the coroutine stands.
    void destroy() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = nullptr;
        }
    }

private:
    std::coroutine_handle<promise_type> m_handle;
};
