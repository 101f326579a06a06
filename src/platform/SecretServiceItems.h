#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

// An item of the session's Secret Service (org.freedesktop.secrets), looked up over D-Bus by the two
// attributes that name it: "server" (the service) and "user" (the item name), whatever else it
// carries. QtKeychain also matches "type" = "plaintext", so an item another program stored
// (secret-tool, Seahorse) without that attribute is found only this way.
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

    explicit SecretServiceItems(QObject* parent = nullptr);

    QCoro::Task<Result> find(QString server, QString user);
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
};
