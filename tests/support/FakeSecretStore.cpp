/*
 * Answers store reads from a script, and can park each read until readsReleased fires.
 */
#include "FakeSecretStore.h"

#include <QCoreApplication>
#include <QCoroSignal>

FakeSecretStore::FakeSecretStore(QObject* parent)
    : KeychainService(QStringLiteral("com.brisvane.Pendlow.fake-%1").arg(QCoreApplication::applicationPid()),
                      parent) {}

QCoro::Task<KeychainService::StoreRead> FakeSecretStore::readFromStore(QString key) {
    ++m_reads;
    if (holdReads) {
        ++m_waiting;
        // One release signal resumes every held read together.
        co_await qCoro(this, &FakeSecretStore::readsReleased);
        --m_waiting;
    }
    StoreRead read;
    read.outcome = answer;
    // A found answer becomes missing when the key is not in values.
    if (answer == Outcome::found) {
        if (!values.contains(key)) {
            read.outcome = Outcome::missing;
        }
        read.value = values.value(key);
    }
    read.status = QStringLiteral("scripted");
    co_return read;
}
