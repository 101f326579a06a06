#pragma once

#include "platform/secrets/KeychainService.h"

#include <QHash>

// The application's secret store with a scripted Secret Service underneath: every read the store
// passes on is counted and answered with `answer` (the value from `values` when found). With
// `holdReads` set, a read waits (as on an unlock prompt) until releaseReads(), and is then answered
// as `answer` says at that moment. Writes and deletes still go to the session's Secret Service,
// under a service name of the test's own.
class FakeSecretStore : public KeychainService {
    Q_OBJECT

public:
    using Outcome = StoreRead::Outcome;

    explicit FakeSecretStore(QObject* parent = nullptr);

    Outcome answer = Outcome::found;
    QHash<QString, QString> values;
    bool holdReads = false;
    int reads() const { return m_reads; }
    // Reads started and not yet answered.
    int readsWaiting() const { return m_waiting; }
    void releaseReads() { emit readsReleased(); }

Q_SIGNALS:
    void readsReleased();

protected:
    QCoro::Task<StoreRead> readFromStore(QString key) override;

private:
    int m_reads = 0;
    int m_waiting = 0;
};
