#pragma once

#include "services/usage/UsageStorageError.h"

#include <QObject>

#include <optional>

// Where the storage's background writes report their end, on the thread that made the storage: each
// write's caller listens with its own context object, so that Qt drops the end once that context is
// gone.
class UsageWriteEnds : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The write numbered `write` has ended, with its error if it failed.
    void ended(quint64 write, const std::optional<UsageStorageError>& error);
};
