/*
 * Turns exceptions into text, using an Error subclass's own description where the exception is
 * one.
 */
#include "core/Error.h"

#include "core/WorkAbandoned.h"

// Refreshed from description() on every call; the pointer lasts until the next call or the
// object's end.
const char* Error::what() const noexcept {
    m_what = description().toUtf8();
    return m_what.constData();
}

QString Error::describe(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error)) {
        return ours->description();
    }
    return QString::fromUtf8(error.what());
}

QString Error::describeForLog(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error)) {
        return ours->logDescription();
    }
    return QString::fromUtf8(error.what());
}

// Null gives empty text; WorkAbandoned, not a std::exception, gets its own catch.
QString Error::describe(std::exception_ptr error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (const WorkAbandoned& abandoned) {
        return QString::fromUtf8(abandoned.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
