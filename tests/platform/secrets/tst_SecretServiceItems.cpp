// The Secret Service look-up against a Secret Service of the test's own on a private bus, which
// lists one unlocked item and answers GetSecrets in the shape a row gives: only the documented
// a{o(oayays)} holds a secret; a reply of any other shape is no secret, not an empty one.
#include "support/PrivateDBus.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/secrets/SecretServiceItems.h"
#include "platform/secrets/SecretServiceSecret.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace {
using Outcome = SecretServiceItems::Result::Outcome;
using BytesByItem = QMap<QDBusObjectPath, QByteArray>;

// Root path of the fake service; it is registered with SubPath, so calls to the item and session
// paths beneath it, such as kItem and kSession, reach the same handleMessage.
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
// The one item SearchItems reports as unlocked, and the key that every well-formed GetSecrets row
// maps to its secret.
const QDBusObjectPath kItem(QStringLiteral("/org/freedesktop/secrets/collection/login/7"));
// The session OpenSession hands back; the secret struct in the rows names it as its session.
const QDBusObjectPath kSession(QStringLiteral("/org/freedesktop/secrets/session/3"));

// org.freedesktop.Secret.Service with one unlocked item; GetSecrets answers with `secrets`.
class FakeSecretService : public QDBusVirtualObject {
public:
    // The reply arguments for GetSecrets, set per row before the object is registered and sent
    // exactly as given, even when they are empty or oddly typed.
    QVariantList secrets;
    // Member names in order of arrival; the test only asks that GetSecrets was reached, so a
    // failed outcome is shown to come from the reply's shape and not from an earlier step.
    QStringList calls;

    // No introspection data is given; handleMessage dispatches on the member name alone.
    QString introspect(const QString&) const override { return {}; }

    // Every incoming message is recorded and answered, and members it does not know get an empty
    // reply rather than an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.append(message.member());
        QVariantList reply;
        if (message.member() == u"SearchItems") {
            // SearchItems answers (unlocked, locked): one unlocked item and no locked ones, so
            // nothing has to be unlocked before the secrets are read.
            reply = {QVariant::fromValue(QList<QDBusObjectPath>{kItem}),
                     QVariant::fromValue(QList<QDBusObjectPath>{})};
        } else if (message.member() == u"OpenSession") {
            // OpenSession answers (output, session path); an empty string is the output a plain,
            // unencrypted session returns.
            reply = {QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(kSession)};
        } else if (message.member() == u"GetSecrets") {
            reply = secrets;
        }
        // createReply ties the answer to the call's serial, so the client matches it to its
        // pending call.
        connection.send(message.createReply(reply));
        // Returning true claims the message, so no error reply is sent on top of this one.
        return true;
    }
};
} // namespace

class SecretServiceItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The client's types and BytesByItem must be registered before a reply can carry them;
        // without that the a{oay} row could not be marshalled at all.
        SecretServiceItems::registerTypes();
        qDBusRegisterMetaType<BytesByItem>();
    }

    void getSecretsShapes_data() {
        QTest::addColumn<QVariantList>("reply");
        // The expected outcome is kept as an int so the enum needs no metatype of its own as a
        // column.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("secret");
        // One secret (session, empty parameters, value, content type) serves every row; some rows
        // send the whole struct and others only its bytes.
        const SecretServiceSecret secret{
            kSession, {}, onHeap("pk_81234567_SHAPE").toUtf8(), QStringLiteral("text/plain")};
        QTest::newRow("a{o(oayays)}")
            << QVariantList{QVariant::fromValue(SecretServiceSecrets{{kItem, secret}})} << int(Outcome::found)
            << QByteArray("pk_81234567_SHAPE");
        // A well-formed but empty map means the item went away between SearchItems and GetSecrets:
        // the result is missing, not failed.
        QTest::newRow("a{o(oayays)}, empty: gone meanwhile")
            << QVariantList{QVariant::fromValue(SecretServiceSecrets{})} << int(Outcome::missing)
            << QByteArray();
        QTest::newRow("a{sv}") << QVariantList{QVariant(QVariantMap{
                                      {kItem.path(), QVariant::fromValue(QDBusVariant(secret.value))}})}
                               << int(Outcome::failed) << QByteArray();
        QTest::newRow("a{oay}") << QVariantList{QVariant::fromValue(BytesByItem{{kItem, secret.value}})}
                                << int(Outcome::failed) << QByteArray();
        QTest::newRow("(oayays) alone")
            << QVariantList{QVariant::fromValue(secret)} << int(Outcome::failed) << QByteArray();
        QTest::newRow("ay") << QVariantList{QVariant(secret.value)} << int(Outcome::failed) << QByteArray();
        QTest::newRow("nothing") << QVariantList{} << int(Outcome::failed) << QByteArray();
        // The right map followed by an extra argument still fails, so trailing arguments are not
        // ignored.
        QTest::newRow("a{o(oayays)} and more")
            << QVariantList{QVariant::fromValue(SecretServiceSecrets{{kItem, secret}}),
                            QStringLiteral("extra")}
            << int(Outcome::failed) << QByteArray();
    }

    void getSecretsShapes() {
        QFETCH(QVariantList, reply);
        QFETCH(int, outcome);
        QFETCH(QByteArray, secret);
        // A fresh private bus for each row keeps one row's fake service and name from leaking into
        // the next.
        PrivateDBus bus;
        QVERIFY(bus.isRunning());
        QDBusConnection serviceSide = bus.connect(QStringLiteral("secret-service"));
        FakeSecretService service;
        service.secrets = reply;
        QVERIFY(serviceSide.registerVirtualObject(kSecretsPath, &service, QDBusConnection::SubPath));
        QVERIFY(serviceSide.registerService(QStringLiteral("org.freedesktop.secrets")));

        // The client talks over a connection of its own, so every call crosses the bus to the
        // service side.
        SecretServiceItems items(bus.connect(QStringLiteral("client")));
        const auto found =
            awaitTask(items.find(onHeap(u"com.brisvane.Pendlow.test"), onHeap(u"clickup-api-token")));
        // Even a failed row must finish with a value; find reports failure through the outcome,
        // not by leaving the value empty.
        QVERIFY(found.finished && found.value);
        QCOMPARE(int(found.value->outcome), outcome);
        QCOMPARE(found.value->secret, secret);
        QVERIFY(service.calls.contains(QStringLiteral("GetSecrets")));
        // Detaches the fake from the connection before the fake, declared later, is destroyed at
        // the end of the scope.
        serviceSide.unregisterObject(kSecretsPath, QDBusConnection::UnregisterTree);
    }
};

PENDLOW_TEST_MAIN(SecretServiceItemsTest)
#include "tst_SecretServiceItems.moc"
