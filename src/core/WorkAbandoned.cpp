/*
 * Gives WorkAbandoned its message and tells it apart from other failures by rethrowing and
 * catching.
 */
#include "core/WorkAbandoned.h"

const char* WorkAbandoned::what() const noexcept {
    return "the work's owner is gone";
}

bool WorkAbandoned::is(const std::exception_ptr& failure) {
    // A null pointer holds no failure.
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const WorkAbandoned&) {
        return true;
    } catch (...) {
        return false;
    }
}
