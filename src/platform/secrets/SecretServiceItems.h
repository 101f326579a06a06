#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

// The items of the session's Secret Service (org.freedesktop.secrets) named by two attributes,
// "server" (the service) and "user" (the item name), whatever else they carry: looked up and read,
// or deleted, over D-Bus. QtKeychain also matches "type" = "plaintext", so an item another program
// stored (secret-tool, Seahorse) without that attribute is found (and deleted) only this way. A
// GetSecrets reply that is not the documented a{o(oayays)} holds no secret.
//
// A matching item that is locked is unlocked through the Secret Service's own prompt, unless an
// item that QtKeychain matches is locked too: QtKeychain has shown that prompt already, and the user
// cancelled it. One operation per object; GUI thread.
class SecretServiceItems : public QObject {
    Q_OBJECT

public:
    struct Result {
        enum class Outcome { found, missing, cancelled, failed };
        Outcome outcome = Outcome::failed;
        QByteArray secret; // found only
        QString status;    // the Secret Service's error, for the log
    };

    // Tests give a bus of their own, with a Secret Service of theirs on it.
    explicit SecretServiceItems(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    // Registers the D-Bus types the calls send and decode (the attributes' a{ss}, the secrets'
    // a{o(oayays)}), once per process; the constructor does it too.
    static void registerTypes();

    QCoro::Task<Result> find(QString server, QString user);
    // Whether `text` is the secret of an item that QtKeychain matches (its "type" attribute too) cut
    // short: an unlocked such item holds `text`, a NUL byte and more. libsecret hands QtKeychain a
    // secret's text only up to a NUL. False when no such item is unlocked, or the Secret Service does
    // not answer; never prompts.
    QCoro::Task<bool> isCutAtNul(QString server, QString user, QByteArray text);
    // Deletes the unlocked items so named (locked ones are left: deleting them would prompt). The
    // failure's text, or none when every delete went through.
    QCoro::Task<std::optional<QString>> removeUnlocked(QString server, QString user);

Q_SIGNALS:
    void promptCompleted(bool dismissed);

private Q_SLOTS:
    void onPromptCompleted(bool dismissed, const QDBusVariant& result);

private:
    // The items matching the attributes: (unlocked, locked).
    QCoro::Task<QDBusMessage> search(QMap<QString, QString> attributes);
    // Unlocks the items, showing the Secret Service's prompt when it asks for one: found once they
    // are unlocked (no secret), cancelled when the user dismissed the prompt, or failed.
    QCoro::Task<Result> unlock(QList<QDBusObjectPath> items);
    // The first item's secret, over a plain session.
    QCoro::Task<Result> secretOf(QList<QDBusObjectPath> items);
    // The Secret Service's GetSecrets reply for the items, over a plain session; the failing reply
    // when no session opened.
    QCoro::Task<QDBusMessage> secretsOf(QList<QDBusObjectPath> items);

    QDBusConnection m_bus;
};
