#pragma once

#include <exception>

// Ends a coroutine whose owner was destroyed while it waited (see attempt() and owned() in
// core/Attempt.h): it unwinds that coroutine, and those awaiting it, without touching the owner again.
// runDetached, settled and whenDone drop it without a word: the work simply has nobody left to do it for.
class WorkAbandoned : public std::exception {
public:
    const char* what() const noexcept override;

    // Whether the failure is a WorkAbandoned.
    static bool is(const std::exception_ptr& failure);
};
