/*
 * Talks to the Secret Service over D-Bus, awaiting each asynchronous call as a coroutine. Every
 * public operation starts with a SearchItems on the server and user attributes, whose reply holds
 * two path lists: unlocked first, then locked. find reads the first unlocked match, or else
 * unlocks the locked ones and reads them; the unlock goes through a Prompt object whose Completed
 * signal is relayed as promptCompleted. isCutAtNul and removeUnlocked touch only unlocked items
 * and never prompt. Secrets are read by opening a plain session, calling GetSecrets and closing
 * the session without waiting, and a reply of the wrong shape becomes a failed Result.
 */
#include "platform/secrets/SecretServiceItems.h"

#include "platform/secrets/SecretServiceSecret.h"

#include <QCoroDBus>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

namespace {
using StringMap = QMap<QString, QString>;
using Outcome = SecretServiceItems::Result::Outcome;

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
// Unlock answers this path as its prompt when no prompt is needed; unlock compares against it.
const QString noPrompt = QStringLiteral("/");

// D-Bus errors do not throw: they come back as an ErrorMessage, so every caller checks the message
// type itself.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString path, QString interface, QString method,
                               QVariantList arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(secretsService, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(message);
    co_return co_await pending;
}

// The argument count must match exactly: SearchItems and Unlock answer two arguments, so an error
// reply fails this check, and so does a reply shaped otherwise.
bool isReply(const QDBusMessage& message, int arguments) {
    return message.type() == QDBusMessage::ReplyMessage && message.arguments().size() == arguments;
}

// In a SearchItems reply, index 0 holds the unlocked paths and index 1 the locked ones.
QList<QDBusObjectPath> pathsAt(const QDBusMessage& message, int index) {
    return qdbus_cast<QList<QDBusObjectPath>>(message.arguments().at(index));
}

// Whether a GetSecrets reply has the documented shape a{o(oayays)}: item → (session, parameters,
// value, content type).
bool isSecretsReply(const QDBusMessage& message) {
    // The signature is checked before any qdbus_cast, so demarshalling never runs on a reply of
    // another type.
    return isReply(message, 1) &&
           message.signature() == QLatin1String(SecretServiceSecret::secretsByItemSignature);
}

// The attributes QtKeychain looks an item up by.
StringMap asQtKeychainAsks(const QString& server, const QString& user) {
    // Adds type=plaintext to the pair that find searches by, so an item stored without that
    // attribute is found by find but not by a search with these.
    return StringMap{{QStringLiteral("user"), user},
                     {QStringLiteral("server"), server},
                     {QStringLiteral("type"), QStringLiteral("plaintext")}};
}

// The outcome keeps Result's default, failed; the status holds the error name and message, or the
// signature of a reply that had the wrong shape.
SecretServiceItems::Result failure(const QDBusMessage& message) {
    SecretServiceItems::Result result;
    result.status = message.type() == QDBusMessage::ErrorMessage
                        ? QStringLiteral("%1 (%2)").arg(message.errorName(), message.errorMessage())
                        : QStringLiteral("unexpected reply (%1)").arg(message.signature());
    return result;
}
} // namespace

SecretServiceItems::SecretServiceItems(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // Runs before any call, since search sends the attributes as the registered StringMap type.
    registerTypes();
}

// The function-local static makes the registration run once per process, however many objects are
// built.
void SecretServiceItems::registerTypes() {
    // The attributes go out as a{ss} (without it the call fails to marshal); the secrets come back as
    // a{o(oayays)}.
    static const bool registered = [] {
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<SecretServiceSecrets>();
        return true;
    }();
    Q_UNUSED(registered)
}

// Relays the Prompt object's Completed D-Bus signal, connected by name in unlock, as a Qt signal
// that qCoro can await; the result variant is dropped because only dismissal matters.
void SecretServiceItems::onPromptCompleted(bool dismissed, const QDBusVariant& result) {
    Q_UNUSED(result)
    emit promptCompleted(dismissed);
}

QCoro::Task<QDBusMessage> SecretServiceItems::search(QMap<QString, QString> attributes) {
    return call(m_bus, servicePath, serviceInterface, QStringLiteral("SearchItems"),
                QVariantList{QVariant::fromValue(attributes)});
}

QCoro::Task<SecretServiceItems::Result> SecretServiceItems::find(QString server, QString user) {
    // Only server and user, with no type, so items that other programs stored match too.
    const StringMap named{{QStringLiteral("user"), user}, {QStringLiteral("server"), server}};
    const QDBusMessage found = co_await search(named);
    if (!isReply(found, 2)) {
        co_return failure(found);
    }
    // Unlocked matches are read at once, with no prompt, even when locked ones also match.
    if (const QList<QDBusObjectPath> unlocked = pathsAt(found, 0); !unlocked.isEmpty()) {
        co_return co_await secretOf(unlocked);
    }
    const QList<QDBusObjectPath> locked = pathsAt(found, 1);
    // Neither list holds a match, so the item is missing.
    if (locked.isEmpty()) {
        co_return Result{Outcome::missing, {}, {}};
    }
    // libsecret reports an unlock prompt the user cancelled as no item found (QtKeychain 0.13 with
    // gnome-keyring 42: "Entry not found"), and the item stays locked. Not asked again here.
    const StringMap matchedByQtKeychain = asQtKeychainAsks(server, user);
    // A locked item that QtKeychain's own attributes also match is taken as a prompt QtKeychain
    // already showed and the user cancelled, so no second prompt is shown.
    const QDBusMessage matchedBefore = co_await search(matchedByQtKeychain);
    if (isReply(matchedBefore, 2) && !pathsAt(matchedBefore, 1).isEmpty()) {
        co_return Result{Outcome::cancelled, {}, QStringLiteral("unlock prompt dismissed")};
    }
    // Here only items without QtKeychain's attributes are locked; unlocking them may show the
    // prompt, and a cancelled or failed unlock is the answer.
    const Result unlocked = co_await unlock(locked);
    if (unlocked.outcome != Outcome::found) {
        co_return unlocked;
    }
    // The same locked paths are read once they are unlocked.
    co_return co_await secretOf(locked);
}

QCoro::Task<bool> SecretServiceItems::isCutAtNul(QString server, QString user, QByteArray text) {
    const StringMap matchedByQtKeychain = asQtKeychainAsks(server, user);
    const QDBusMessage found = co_await search(matchedByQtKeychain);
    // Only unlocked items count, so this never prompts; a failed search or no unlocked match gives
    // false.
    if (!isReply(found, 2) || pathsAt(found, 0).isEmpty()) {
        co_return false;
    }
    const QList<QDBusObjectPath> unlocked = pathsAt(found, 0);
    const QDBusMessage secrets = co_await secretsOf(unlocked);
    if (!isSecretsReply(secrets)) {
        co_return false;
    }
    // Example: text "abc" makes cut "abc\0"; a stored value "abc\0def" starts with it and gives
    // true, while a stored "abc" alone lacks the NUL and does not.
    const QByteArray cut = text + '\0';
    // Every returned secret is checked, since several items may match.
    for (const SecretServiceSecret& secret : qdbus_cast<SecretServiceSecrets>(secrets.arguments().at(0))) {
        if (secret.value.startsWith(cut)) {
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> SecretServiceItems::removeUnlocked(QString server, QString user) {
    const StringMap named{{QStringLiteral("user"), user}, {QStringLiteral("server"), server}};
    const QDBusMessage found = co_await search(named);
    if (!isReply(found, 2)) {
        // A failed search returns its status as the failure text.
        co_return failure(found).status;
    }
    std::optional<QString> failed;
    const QVariantList noArguments;
    const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
    const QString deleteMethod = QStringLiteral("Delete");
    // Only the unlocked paths at index 0 are deleted. A failed Delete does not stop the loop:
    // later items are still deleted, and the last failure's text is returned.
    for (const QDBusObjectPath& item : pathsAt(found, 0)) {
        const QString itemPath = item.path();
        const QDBusMessage deleted = co_await call(m_bus, itemPath, itemInterface, deleteMethod, noArguments);
        if (deleted.type() != QDBusMessage::ReplyMessage) {
            failed = failure(deleted).status;
        }
    }
    co_return failed;
}

QCoro::Task<SecretServiceItems::Result> SecretServiceItems::unlock(QList<QDBusObjectPath> items) {
    const QVariantList unlockArguments{QVariant::fromValue(items)};
    const QString unlockMethod = QStringLiteral("Unlock");
    const QDBusMessage unlocked =
        co_await call(m_bus, servicePath, serviceInterface, unlockMethod, unlockArguments);
    if (!isReply(unlocked, 2)) {
        co_return failure(unlocked);
    }
    // The prompt path is Unlock's second reply argument; the first, the items unlocked at once, is
    // not used.
    const QString prompt = qdbus_cast<QDBusObjectPath>(unlocked.arguments().at(1)).path();
    if (prompt == noPrompt) {
        co_return Result{Outcome::found, {}, {}};
    }
    QDBusConnection bus = m_bus;
    const QString completedSignal = QStringLiteral("Completed");
    const char* const slot = SLOT(onPromptCompleted(bool, QDBusVariant));
    // The signal is connected and qCoro starts listening before Prompt is called, so a Completed
    // that arrives quickly is not missed.
    bus.connect(secretsService, prompt, promptInterface, completedSignal, this, slot);
    auto completed = qCoro(this, &SecretServiceItems::promptCompleted); // listens from here on
    const QVariantList promptArguments{QString()};                      // no window of ours to put it above
    const QString promptMethod = QStringLiteral("Prompt");
    const QDBusMessage shown = co_await call(m_bus, prompt, promptInterface, promptMethod, promptArguments);
    std::optional<bool> dismissed;
    // Completed is awaited only after a successful Prompt call; when the call fails, dismissed
    // stays empty.
    if (shown.type() == QDBusMessage::ReplyMessage) {
        dismissed = co_await std::move(completed);
    }
    // Disconnected on both paths, so this prompt's connection does not outlive the unlock.
    bus.disconnect(secretsService, prompt, promptInterface, completedSignal, this, slot);
    if (!dismissed) {
        co_return failure(shown);
    }
    // A dismissed prompt gives cancelled; otherwise found with an empty secret, and find reads the
    // secret afterwards.
    co_return Result{*dismissed ? Outcome::cancelled : Outcome::found,
                     {},
                     *dismissed ? QStringLiteral("unlock prompt dismissed") : QString()};
}

QCoro::Task<QDBusMessage> SecretServiceItems::secretsOf(QList<QDBusObjectPath> items) {
    // The plain algorithm with an empty-string input means no key exchange, and secret values come
    // back unencrypted.
    const QVariantList openArguments{QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))};
    const QString openMethod = QStringLiteral("OpenSession");
    const QDBusMessage opened =
        co_await call(m_bus, servicePath, serviceInterface, openMethod, openArguments);
    // A failed OpenSession reply is passed back as is; callers see it fail isSecretsReply.
    if (!isReply(opened, 2)) {
        co_return opened;
    }
    // OpenSession's second reply argument is the session path.
    const QDBusObjectPath session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    const QVariantList getArguments{QVariant::fromValue(items), QVariant::fromValue(session)};
    const QString getMethod = QStringLiteral("GetSecrets");
    const QDBusMessage secrets = co_await call(m_bus, servicePath, serviceInterface, getMethod, getArguments);
    // The plain session holds nothing worth waiting for: closed without awaiting the reply.
    m_bus.send(QDBusMessage::createMethodCall(secretsService, session.path(),
                                              QStringLiteral("org.freedesktop.Secret.Session"),
                                              QStringLiteral("Close")));
    co_return secrets;
}

QCoro::Task<SecretServiceItems::Result> SecretServiceItems::secretOf(QList<QDBusObjectPath> items) {
    const QDBusMessage secrets = co_await secretsOf(std::move(items));
    // A reply of another shape (or an OpenSession that failed) holds no secret, whatever it carries.
    if (!isSecretsReply(secrets)) {
        co_return failure(secrets);
    }
    const SecretServiceSecrets found = qdbus_cast<SecretServiceSecrets>(secrets.arguments().at(0));
    if (found.isEmpty()) {
        // Gone between the search and the read.
        co_return Result{Outcome::missing, {}, {}};
    }
    // Only the map's first entry, the one with the lowest object path in QMap order, is answered
    // when several items match.
    co_return Result{Outcome::found, found.first().value, {}};
}
