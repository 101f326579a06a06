#pragma once

#include <exception>

// Ends a coroutine whose owner was destroyed while it waited (see attempt() and owned() in
// core/Attempt.h): it unwinds that coroutine, and those awaiting it, without touching the owner again.
// runDetached, settled and whenDone drop it without a word: the work simply has nobody left to do it for.
//
// It is no std::exception, on purpose: a `catch (const std::exception&)` that turns failures into an
// error state or a log line does not take it, so no such handler goes on with a dead object. Only
// `catch (const WorkAbandoned&)` and `catch (...)` stop it.
class WorkAbandoned {
public:
    // What Error::describe says of it.
    const char* what() const noexcept;

    // Whether the failure is a WorkAbandoned.
    static bool is(const std::exception_ptr& failure);
};
