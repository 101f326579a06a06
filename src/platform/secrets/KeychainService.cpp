#include "platform/secrets/KeychainService.h"

#include "core/DetachedTask.h"
#include "core/Log.h"
#include "platform/secrets/KeychainError.h"
#include "platform/secrets/SecretServiceItems.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
using JobPointer = std::unique_ptr<Job, DeleteLater>;

template <typename Job>
JobPointer<Job> makeJob(const QString& service, const QString& key) {
    JobPointer<Job> job(new Job(service));
    // The job is read after it finished, from a queued resumption: it must outlive that.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish.
QCoro::Task<> run(QKeychain::Job* job) {
    auto finished = qCoro(job, &QKeychain::Job::finished); // listens from here on
    job->start();
    co_await std::move(finished);
}

QString statusText(const QKeychain::Job& job) {
    return QStringLiteral("%1 (%2)").arg(QString::number(int(job.error())), job.errorString());
}

void debug(const QString& message) {
    Log::debug(message, Log::Category::keychain);
}
} // namespace

KeychainService::KeychainService(const QString& serviceName, QObject* parent)
    : QObject(parent)
    , m_serviceName(serviceName) {
    // The Secret Service's types, registered before any lookup, so that anyone's string maps marshal
    // from the start.
    SecretServiceItems::registerTypes();
}

KeychainService& KeychainService::shared() {
    static KeychainService* const instance = new KeychainService();
    return *instance;
}

QString KeychainService::serviceName() const {
    return m_serviceName;
}

QCoro::Task<KeychainService::StoreRead> KeychainService::readFromStore(QString key) {
    // The store is not touched after the first await: it may be gone by then.
    const QString service = m_serviceName;
    const auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    co_await run(job.get());
    StoreRead read;
    read.status = statusText(*job);
    switch (job->error()) {
    case QKeychain::NoError: {
        // libsecret hands QtKeychain the secret as C text, which ends at a NUL byte: the item's bytes
        // are looked at once more, whole, so that such a secret is refused rather than used cut.
        const QByteArray text = job->binaryData();
        SecretServiceItems lookup;
        const bool cut = co_await lookup.isCutAtNul(service, key, text);
        co_return cut ? withNulByte() : decoded(text);
    }
    case QKeychain::EntryNotFound: {
        // Also what libsecret answers when the user cancelled the unlock prompt; the lookup tells
        // the two apart, and finds the items QtKeychain does not match.
        SecretServiceItems lookup;
        const SecretServiceItems::Result found = co_await lookup.find(service, key);
        switch (found.outcome) {
        case SecretServiceItems::Result::Outcome::found:
            co_return decoded(found.secret);
        case SecretServiceItems::Result::Outcome::cancelled:
            read.outcome = StoreRead::Outcome::cancelled;
            break;
        case SecretServiceItems::Result::Outcome::missing:
        case SecretServiceItems::Result::Outcome::failed:
            // A lookup that fails adds nothing to what QtKeychain answered.
            read.outcome = StoreRead::Outcome::missing;
            break;
        }
        if (!found.status.isEmpty()) {
            read.status += QStringLiteral("; ") + found.status;
        }
        break;
    }
    case QKeychain::AccessDeniedByUser:
        read.outcome = StoreRead::Outcome::cancelled;
        break;
    case QKeychain::NoBackendAvailable:
        read.outcome = StoreRead::Outcome::unavailable;
        break;
    default:
        break;
    }
    co_return read;
}

KeychainService::StoreRead KeychainService::withNulByte() {
    StoreRead read;
    read.status = QStringLiteral("0 (holds a NUL byte)");
    return read;
}

KeychainService::StoreRead KeychainService::decoded(const QByteArray& bytes) {
    // A NUL byte ends the text wherever it goes as C text (libsecret's lookup, a request header): the
    // secret would be used cut there. Unreadable, like bytes that are no UTF-8.
    if (bytes.contains('\0')) {
        return withNulByte();
    }
    StoreRead read;
    QStringDecoder decoder(QStringDecoder::Utf8);
    read.value = decoder(bytes);
    if (decoder.hasError()) {
        read.value.clear();
        read.status = QStringLiteral("0 (not UTF-8)");
        return read;
    }
    read.outcome = StoreRead::Outcome::found;
    return read;
}

QCoro::Task<std::optional<QString>> KeychainService::getValue(QString key) {
    if (const auto cached = m_cache.constFind(key); cached != m_cache.cend()) {
        co_return std::optional<QString>(*cached);
    }
    Answer answer = m_pendingReads.value(key);
    if (!m_pendingReads.contains(key)) {
        if (isHeldBack()) {
            // The user said no to the unlock prompt (or there is no store): not asked again for now.
            co_return std::nullopt;
        }
        answer = queueRead(key);
    }
    // Nothing of the store is touched after this: it may be gone by then.
    const QFuture<void> ended(answer);
    co_await ended;
    co_return answer.resultCount() > 0 ? answer.result() : std::nullopt;
}

KeychainService::Answer KeychainService::queueRead(const QString& key) {
    QPromise<std::optional<QString>> promise;
    promise.start();
    const Answer answer = promise.future();
    m_pendingReads.insert(key, answer);
    const QFuture<void> previous = std::exchange(m_lastRead, QFuture<void>(answer));
    runDetached(readInTurn(key, previous, std::move(promise)), QStringLiteral("Reading a secret failed"),
                Log::Category::keychain);
    return answer;
}

QCoro::Task<> KeychainService::readInTurn(QString key, QFuture<void> previous,
                                          QPromise<std::optional<QString>> answer) {
    const QPointer<KeychainService> self(this);
    co_await previous;
    std::optional<QString> value;
    if (self) {
        value = co_await self->readNow(key);
    }
    if (self) {
        self->m_pendingReads.remove(key);
    }
    answer.addResult(value);
    answer.finish();
}

QCoro::Task<std::optional<QString>> KeychainService::readNow(QString key) {
    if (const auto cached = m_cache.constFind(key); cached != m_cache.cend()) {
        co_return std::optional<QString>(*cached);
    }
    if (isHeldBack()) {
        co_return std::nullopt;
    }
    const quint64 writes = m_writes.value(key);
    const QPointer<KeychainService> self(this);
    // Reads go to the store one at a time: this one is the only one asking, until it ends however it
    // ends.
    setAsking(true);
    const auto asked = qScopeGuard([self] {
        if (self) {
            self->setAsking(false);
        }
    });
    const StoreRead read = co_await readFromStore(key);
    if (!self) {
        co_return std::nullopt;
    }
    if (m_writes.value(key) != writes) {
        // Written or deleted while the read ran: the write has the last word.
        co_return m_cache.value(key);
    }
    co_return takeRead(key, read);
}

std::optional<QString> KeychainService::takeRead(const QString& key, const StoreRead& read) {
    if (read.outcome != StoreRead::Outcome::found) {
        debug(QStringLiteral("getValue failed for key '%1': %2").arg(key, read.status));
    }
    switch (read.outcome) {
    case StoreRead::Outcome::found: {
        m_access = Access::available;
        m_promptAllowed = true;
        // A token pasted with a line break or blanks around it is meant without them.
        const QString value = read.value.trimmed();
        Log::registerSecret(value);
        m_cache.insert(key, value);
        debug(QStringLiteral("getValue succeeded for key '%1'").arg(key));
        return value;
    }
    case StoreRead::Outcome::missing:
        // Not held: an item stored later by another program (or a keyring restored) is found at the
        // next read.
        m_access = Access::available;
        m_promptAllowed = true;
        break;
    case StoreRead::Outcome::cancelled:
        // Also when the popover opened while the prompt was up: the cancel came after.
        m_access = Access::locked;
        m_promptAllowed = false;
        break;
    case StoreRead::Outcome::unavailable:
        m_access = Access::unavailable;
        m_promptAllowed = false;
        break;
    case StoreRead::Outcome::failed:
        break;
    }
    return std::nullopt;
}

void KeychainService::wrote(const QString& key) {
    ++m_writes[key];
}

QCoro::Task<> KeychainService::setValue(QString value, QString key) {
    Log::registerSecret(value);
    // Text that is no valid Unicode (a lone surrogate) has no UTF-8 form, and the Secret Service
    // keeps text up to its first NUL: refuse both rather than store something else.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray encoded = encoder(value); // converting runs the encoder
    if (encoder.hasError() || encoded.contains('\0')) {
        throw KeychainError::encodingFailed();
    }
    // One write that replaces an item with the same attributes in place. Deleting first would lose
    // the old value whenever the write then fails.
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        const int status = int(job->error());
        Log::error(QStringLiteral("setValue failed for key '%1': %2").arg(key, statusText(*job)),
                   Log::Category::keychain);
        throw KeychainError::saveFailed(status);
    }
    m_cache.insert(key, value.trimmed());
    wrote(key);
    // The write went through, so the store is unlocked now.
    m_access = Access::available;
    m_promptAllowed = true;
    debug(QStringLiteral("setValue succeeded for key '%1'").arg(key));
}

QCoro::Task<> KeychainService::deleteValue(QString key) {
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    co_await run(job.get());
    const QKeychain::Error status = job->error();
    if (status == QKeychain::NoError || status == QKeychain::EntryNotFound) {
        // Items of the same name that another program stored without QtKeychain's attributes would be
        // found by the next read: they go too.
        const QString service = m_serviceName;
        SecretServiceItems lookup;
        const std::optional<QString> failed = co_await lookup.removeUnlocked(service, key);
        if (failed) {
            debug(QStringLiteral("deleteValue left an item of key '%1': %2").arg(key, *failed));
        }
    }
    m_cache.remove(key);
    wrote(key);
    if (status != QKeychain::NoError && status != QKeychain::EntryNotFound) {
        throw KeychainError::deleteFailed(int(status));
    }
}
