#pragma once

#include "platform/secrets/SecretStore.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>

#include <optional>

// The secrets in the desktop's Secret Service (through QtKeychain; no plain-text fallback): one item
// per name, its service attribute "com.brisvane.Pendlow" and its key the item name. Items are
// written as QtKeychain writes them; an item it does not find is looked up by the service and the
// name alone (SecretServiceItems), so one stored by secret-tool or Seahorse is found too. GUI
// thread only. Every value read or written is registered with Log::registerSecret.
//
// A value found is held in memory and answered from there until this store writes or deletes it,
// so a refresh costs no D-Bus round trip; surrounding whitespace is trimmed from what is read. An
// absent item is not held: it is looked up again at every read, so one stored meanwhile by another
// program is found. A secret that holds a NUL byte (or bytes that are no UTF-8) is unreadable: none,
// never the text up to the NUL, which is all libsecret gives QtKeychain; the bytes of an item
// QtKeychain read are therefore looked at once more, whole, over D-Bus (SecretServiceItems::isCutAtNul).
//
// At most one read reaches the Secret Service at a time: the others wait their turn, in the order
// asked, and a read asked for while one of the same item waits (on the unlock prompt, say) shares
// its answer. When the user cancels the prompt to unlock the store (libsecret then answers "not
// found" while the Secret Service still lists the item as locked), or there is no Secret Service,
// that read and every read waiting give none, and no read goes to the store again until
// allowUnlockPrompt(). An item that does not exist in a locked keyring is missing, not locked.
// isAsking() holds while a read is with the Secret Service.
class KeychainService : public QObject, public SecretStore {
    Q_OBJECT

public:
    static inline const QString defaultServiceName = QStringLiteral("com.brisvane.Pendlow");

    // Tests give a service name of their own, so their items never meet the application's.
    explicit KeychainService(const QString& serviceName = defaultServiceName, QObject* parent = nullptr);

    // The process-wide store over defaultServiceName, created on first use, never destroyed.
    static KeychainService& shared();

    QString serviceName() const;

    QCoro::Task<std::optional<QString>> getValue(QString key) override;
    QCoro::Task<> setValue(QString value, QString key) override;
    QCoro::Task<> deleteValue(QString key) override;

    Access access() const override { return m_access; }
    void allowUnlockPrompt() override { m_promptAllowed = true; }

protected:
    // What the Secret Service answered to one read.
    struct StoreRead {
        enum class Outcome { found, missing, cancelled, unavailable, failed };
        Outcome outcome = Outcome::failed;
        QString value;  // found only
        QString status; // the store's error, for the log
    };

    // One read from the Secret Service; tests put a fake store in its place or count the reads.
    virtual QCoro::Task<StoreRead> readFromStore(QString key);
    // A found item's bytes, or a failure when they are no UTF-8 or hold a NUL byte.
    static StoreRead decoded(const QByteArray& bytes);
    // The failure of a secret that holds a NUL byte.
    static StoreRead withNulByte();

private:
    using Answer = QFuture<std::optional<QString>>;

    // Reads are held back: the user cancelled the unlock prompt, or there is no store.
    bool isHeldBack() const { return m_access != Access::available && !m_promptAllowed; }
    // Queues a read of the item behind the newest one; its answer, for every reader of the item
    // until it comes.
    Answer queueRead(const QString& key);
    QCoro::Task<> readInTurn(QString key, QFuture<void> previous, QPromise<std::optional<QString>> answer);
    // The read in its turn: what a write meanwhile left, none while reads are held back, otherwise
    // the store's answer.
    QCoro::Task<std::optional<QString>> readNow(QString key);
    // Takes in the store's answer: the access state, the memory, the log.
    std::optional<QString> takeRead(const QString& key, const StoreRead& read);
    void wrote(const QString& key);

    const QString m_serviceName;
    QHash<QString, std::optional<QString>> m_cache;
    // The reads queued or running, by item.
    QHash<QString, Answer> m_pendingReads;
    // The newest read's end: the next one starts after it.
    QFuture<void> m_lastRead;
    // Writes and deletes per item, so that a read that overlapped one does not undo it.
    QHash<QString, quint64> m_writes;
    Access m_access = Access::available;
    bool m_promptAllowed = true;
};
