#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error the application raises. Failures travel as exceptions of a subclass
// (APIError, KeychainError, ...), through co_await as well; description() is the text the user sees.
class Error : public std::exception {
public:
    ~Error() override = default;

    virtual QString description() const = 0;
    // The text a log line carries: description() without what a server wrote into it (an error that
    // quotes a server's reply leaves the quote out, as a reply may hold an address's secret path or
    // token). The description itself by default.
    virtual QString logDescription() const { return description(); }
    const char* what() const noexcept override;

    // The user-facing text of any exception: description() for ours, what() for the others.
    static QString describe(const std::exception& error);
    // The same for an exception in flight (inside a catch block) or captured in a pointer, WorkAbandoned
    // (no std::exception) included.
    static QString describe(std::exception_ptr error);
    // The log's text of any exception: logDescription() for ours, what() for the others.
    static QString describeForLog(const std::exception& error);

private:
    mutable QByteArray m_what;
};
