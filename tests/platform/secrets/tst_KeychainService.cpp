// The secret store against the session's Secret Service (the harness runs an unlocked
// gnome-keyring), and the in-memory store the consumers' tests use, held to the same contract; a
// secret with a NUL byte stored by other programs.
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/OwnKeyringSession.h"
#include "support/SecretTool.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/Log.h"
#include "core/SettingsFileService.h"
#include "platform/secrets/KeychainError.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/KeychainService.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
using StringMap = QMap<QString, QString>;

// The Secret Service's well-known bus name and object path, used by the bus check in initTestCase
// and by the probe.
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
// Set in the child process that runs without a reachable Secret Service.
const char* const kChildService = "PENDLOW_TEST_KEYCHAIN_CHILD_SERVICE";
// The item key the parent passes to the child, so both processes work on the same item.
const char* const kChildKey = "PENDLOW_TEST_KEYCHAIN_CHILD_KEY";

// Looks at the session's Secret Service directly, beside the store under test.
class SecretServiceProbe {
public:
    // A plain D-Bus proxy, so each count comes from the keyring itself, apart from any
    // KeychainService instance.
    SecretServiceProbe()
        : m_service(kSecrets, kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                    QDBusConnection::sessionBus()) {}

    // Items whose attributes name this service and key.
    int itemCount(const QString& service, const QString& key) {
        // SearchItems matches the attributes server and user and answers with two lists of paths:
        // unlocked and locked.
        const QDBusMessage reply =
            m_service.call(QStringLiteral("SearchItems"),
                           QVariant::fromValue(StringMap{{"server", service}, {"user", key}}));
        // -1 matches no count that a test expects, so a failed or malformed reply cannot pass as 0
        // or 1.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            return -1;
        }
        // Both lists count, because an item in a locked collection is still stored.
        return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).size() +
                   qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
    }

private:
    QDBusInterface m_service;
};

// Stores a value with QtKeychain directly, as another program using the same attributes would.
bool storeDirectly(const QString& service, const QString& key, const QString& value) {
    // A raw QtKeychain job with no KeychainService involved, so the item is written as another
    // program would write it.
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(value);
    QSignalSpy finished(job, &QKeychain::Job::finished);
    job->start();
    // Waits up to 10 seconds and gives false on a timeout or any job error; the callers then fail
    // their checks.
    return finished.wait(10000) && job->error() == QKeychain::NoError;
}

// Only the read's outcome reaches the caller; the two writes are awaited so that they finish
// first.
QCoro::Task<std::optional<QString>> writeTwiceThenRead(SecretStore& store, QString key) {
    // Started together, without awaiting in between: they run in the order given.
    auto first = store.setValue(onHeap(u"first"), key);
    // If the second write overtook the first, or the read ran before both, the result would be
    // "first" or no value instead of "second".
    auto second = store.setValue(onHeap(u"second"), key);
    auto read = store.getValue(key);
    co_await std::move(first);
    co_await std::move(second);
    co_return co_await std::move(read);
}
} // namespace

// Most slots run on both stores through a data column named store. Every key made is recorded so
// that cleanupTestCase can delete it from the keyring. For one slot the binary starts itself again
// as a child.
class KeychainServiceTest : public QObject {
    Q_OBJECT

    // A service name of this process's own keeps these items apart from the application's and
    // from other test processes.
    const bool m_isChild = qEnvironmentVariableIsSet(kChildService);
    // In the child, the parent's service name comes from the environment, so both processes
    // address the same items.
    const QString m_service =
        m_isChild ? qEnvironmentVariable(kChildService)
                  : QStringLiteral("com.brisvane.Pendlow.test-%1").arg(QCoreApplication::applicationPid());
    // Built from m_service, so it must be declared after it, because members are initialised in
    // declaration order.
    KeychainService m_keychain{m_service};
    InMemoryKeychain m_memory;
    QStringList m_usedKeys;

    std::unique_ptr<LogCapture> m_log;

    // Any name other than "in memory" selects the keyring store, so a misspelt row still runs
    // against the keyring.
    SecretStore& store(const QString& name) {
        if (name == "in memory") {
            return m_memory;
        }
        return m_keychain;
    }

    QString key(const QString& name) {
        // The suffix is the number of keys made so far, so two calls with the same name still
        // differ. For example, round-trip-0, then round-trip-1 on the next row.
        const QString unique = QStringLiteral("%1-%2").arg(name).arg(m_usedKeys.size());
        m_usedKeys << unique;
        return unique;
    }

    // Takes and clears the captured lines; called on its own, it discards whatever came before.
    QStringList lines() { return m_log->takeLines(); }

    void addStoreColumn() { QTest::addColumn<QString>("store"); }

private Q_SLOTS:
    void initTestCase() {
        // Lets the probe pass a QMap<QString, QString> as a D-Bus a{ss} argument.
        qDBusRegisterMetaType<StringMap>();
        // The child skips the check, because an unreachable bus is exactly what it tests.
        QVERIFY2(m_isChild || QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets),
                 "no Secret Service on the session bus");
        m_log = std::make_unique<LogCapture>();
    }

    void cleanupTestCase() {
        for (const QString& used : std::as_const(m_usedKeys)) {
            // Deletes every key any slot made. Keys from in-memory rows are not in the keyring,
            // and deleting a missing item does not fail.
            awaitTask(m_keychain.deleteValue(used));
        }
        m_log.reset();
    }

    void init() {
        // Debug logging is off unless a slot turns it on, and the capture is emptied, so each slot
        // starts with no lines.
        Log::setDebugEnabled(false);
        lines();
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("value");
        // Every value runs on both stores, which holds the in-memory store to the keyring's
        // contract.
        for (const char* name : {"secret service", "in memory"}) {
            const auto row = [name](const char* what, const QString& value) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what))) << QString(name) << value;
            };
            row("token", onHeap(u"pk_8123456_ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
            // An empty string must come back as a present, empty value, not as a missing one.
            row("empty text", QString(""));
            row("non-ASCII", onHeap(u"pässwörd 🔑 ключ"));
            row("blanks and quotes inside", onHeap(u"a \"b\" 'c'\td"));
            row("long", QString(4096, QLatin1Char('x')));
        }
    }

    void roundTrip() {
        QFETCH(QString, store);
        QFETCH(QString, value);
        const QString name = key(QStringLiteral("round-trip"));
        const auto set = awaitTask(this->store(store).setValue(value, name));
        QVERIFY2(!set.failed(), qPrintable(set.errorDescription()));
        const auto got = awaitTask(this->store(store).getValue(name));
        QVERIFY(got.finished);
        // The value field is dereferenced to an optional, where nullopt means there is no item.
        QCOMPARE(*got.value, std::optional(value));
        QVERIFY(!awaitTask(this->store(store).deleteValue(name)).failed());
        // After the delete, a read gives no value rather than a failure.
        QCOMPARE(*awaitTask(this->store(store).getValue(name)).value, std::nullopt);
    }

    // A token pasted with a line break or blanks around it is read without them.
    void surroundingWhitespaceIsTrimmedOnRead_data() {
        addStoreColumn();
        QTest::newRow("secret service") << QStringLiteral("secret service");
        QTest::newRow("in memory") << QStringLiteral("in memory");
    }

    void surroundingWhitespaceIsTrimmedOnRead() {
        QFETCH(QString, store);
        const QString name = key(QStringLiteral("trimmed"));
        // Blanks, a tab and CR LF surround the token; only these outer characters go on read.
        const QString stored = QStringLiteral(" \tpk_8123456_TRIM\r\n");
        QVERIFY(!awaitTask(this->store(store).setValue(stored, name)).failed());
        QCOMPARE(*awaitTask(this->store(store).getValue(name)).value,
                 std::optional(QStringLiteral("pk_8123456_TRIM")));
        // storeDirectly writes only to the keyring, so only that row can check an item that
        // another program wrote.
        if (store == QLatin1String("secret service")) {
            // Also when another program stored it, and read by a store that never wrote it.
            QVERIFY(storeDirectly(m_service, name, stored));
            // A new instance, so the trimmed value cannot come from anything the first instance
            // kept of its own write.
            KeychainService fresh(m_service);
            QCOMPARE(*awaitTask(fresh.getValue(name)).value,
                     std::optional(QStringLiteral("pk_8123456_TRIM")));
        }
    }

    // An item another program stored with the service and the name alone (secret-tool, Seahorse: no
    // "type" attribute) is read like one of the store's own, and deleting the name removes it too:
    // it must not come back at the next read.
    void itemStoredWithoutQtKeychainsTypeIsReadAndDeleted() {
        const QString name = key(QStringLiteral("secret-tool"));
        // The trailing line break is stored too, and it must be trimmed on read.
        QVERIFY(SecretTool::store(m_service, name, onHeap(u"pk_8123456_TOOL\n")));
        KeychainService fresh(m_service);
        QCOMPARE(*awaitTask(fresh.getValue(name)).value, std::optional(QStringLiteral("pk_8123456_TOOL")));
        // Reading a foreign item leaves the store's access at available.
        QCOMPARE(fresh.access(), SecretStore::Access::available);

        QVERIFY(!awaitTask(fresh.deleteValue(name)).failed());
        // The count is taken on the bus, not through the store, so the item itself must be gone.
        QCOMPARE(SecretServiceProbe().itemCount(m_service, name), 0);
        QCOMPARE(*awaitTask(fresh.getValue(name)).value, std::nullopt);
    }

    void missingItem_data() {
        addStoreColumn();
        QTest::newRow("secret service") << "secret service";
        QTest::newRow("in memory") << "in memory";
    }

    void missingItem() {
        QFETCH(QString, store);
        const QString name = key(QStringLiteral("never-stored"));
        const auto got = awaitTask(this->store(store).getValue(name));
        // A missing item is not a failure: the read is finished, with no error and no value.
        QVERIFY(got.finished && !got.failed());
        QCOMPARE(*got.value, std::nullopt);
        // Deleting a key that was never stored also succeeds.
        const auto deleted = awaitTask(this->store(store).deleteValue(name));
        QVERIFY(deleted.finished);
        QVERIFY2(!deleted.failed(), qPrintable(deleted.errorDescription()));
    }

    void missingItemIsLoggedWithItsStatus() {
        Log::setDebugEnabled(true);
        const QString name = key(QStringLiteral("never-stored"));
        awaitTask(m_keychain.getValue(name));
        const QStringList logged = lines();
        // With debug on, exactly one line is logged: the read with QtKeychain's EntryNotFound
        // code, followed by text in parentheses.
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged[0].startsWith(QStringLiteral("[Keychain] getValue failed for key '%1': %2 (")
                                          .arg(name)
                                          .arg(int(QKeychain::EntryNotFound))),
                 qPrintable(logged[0]));
    }

    // Uses the same two store rows as missingItem.
    void storingTwiceLeavesOneItemWithTheSecondValue_data() { missingItem_data(); }

    void storingTwiceLeavesOneItemWithTheSecondValue() {
        QFETCH(QString, store);
        const QString name = key(QStringLiteral("twice"));
        // Both writes target the same key before either one is awaited.
        const auto got = awaitTask(writeTwiceThenRead(this->store(store), name));
        QVERIFY2(!got.failed(), qPrintable(got.errorDescription()));
        QCOMPARE(*got.value, std::optional(QStringLiteral("second")));
        if (store == "secret service") {
            // One item on the bus: the second write replaced the first instead of adding a second
            // item with the same attributes.
            QCOMPARE(SecretServiceProbe().itemCount(m_service, name), 1);
        } else {
            // The in-memory store likewise holds the second value under the key.
            QCOMPARE(m_memory.items().value(name), QStringLiteral("second"));
        }
    }

    // A write or delete that the Secret Service cannot carry out fails with the store's status,
    // and the earlier value stays. The failing calls run in a child process whose session bus
    // does not exist; this process checks the value afterwards.
    void failuresAreReportedAndKeepTheEarlierValue() {
        // The child's branch. The parent starts this binary with only this slot named and a
        // session bus address that cannot be reached.
        if (m_isChild) {
            const QString name = qEnvironmentVariable(kChildKey);
            // The key already holds the parent's earlier value; this write must fail without
            // touching it.
            const auto set = awaitTask(m_keychain.setValue(onHeap(u"later-value-2"), name));
            const auto saveError = set.errorAs<KeychainError>();
            QVERIFY2(saveError.has_value(), qPrintable(set.errorDescription()));
            QCOMPARE(saveError->kind(), KeychainError::Kind::saveFailed);
            // value_or(0) makes a missing status fail as well as a zero one.
            QVERIFY(saveError->status().value_or(0) != 0);
            QCOMPARE(saveError->description(),
                     QStringLiteral("Failed to save to Keychain: %1").arg(*saveError->status()));
            // The first captured line is the setValue failure, and it carries the same status as
            // the error.
            const QString logged = lines().value(0);
            QVERIFY2(logged.startsWith(QStringLiteral("[Keychain] setValue failed for key '%1': %2 (")
                                           .arg(name)
                                           .arg(*saveError->status())),
                     qPrintable(logged));

            const auto deleted = awaitTask(m_keychain.deleteValue(name));
            const auto deleteError = deleted.errorAs<KeychainError>();
            QVERIFY2(deleteError.has_value(), qPrintable(deleted.errorDescription()));
            QCOMPARE(deleteError->kind(), KeychainError::Kind::deleteFailed);
            QVERIFY(deleteError->status().value_or(0) != 0);

            // With no bus, the read reports no value and no failure, the same as for a missing
            // item.
            const auto got = awaitTask(m_keychain.getValue(name));
            QVERIFY(got.finished && !got.failed());
            QCOMPARE(*got.value, std::nullopt);
            return;
        }
        const QString name = key(QStringLiteral("unreachable"));
        // The earlier value is written through the reachable keyring before the child starts.
        QVERIFY(!awaitTask(m_keychain.setValue(onHeap(u"earlier-value-1"), name)).failed());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A socket path that does not exist makes every Secret Service call in the child fail.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        environment.insert(QString::fromLatin1(kChildService), m_service);
        environment.insert(QString::fromLatin1(kChildKey), name);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same binary with only this slot, so the child takes the branch above.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("failuresAreReportedAndKeepTheEarlierValue")});
        QVERIFY(child.waitForFinished(60000));
        // The merged output becomes the failure message, so the child's own failed checks show up
        // here.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        // Back in the parent, the value is unchanged and still a single item, so the child's
        // failed set and delete left it as it was.
        QCOMPARE(*awaitTask(m_keychain.getValue(name)).value,
                 std::optional(QStringLiteral("earlier-value-1")));
        QCOMPARE(SecretServiceProbe().itemCount(m_service, name), 1);
    }

    void textThatCannotBeStoredIsRefused_data() {
        QTest::addColumn<QString>("broken");
        // 0xD800 is a high surrogate with no low surrogate after it, so it has no UTF-8 form.
        QTest::newRow("lone surrogate") << QStringLiteral("abc") + QChar(0xD800) + QStringLiteral("def");
        QTest::newRow("NUL character") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    }

    void textThatCannotBeStoredIsRefused() {
        QFETCH(QString, broken);
        const QString name = key(QStringLiteral("unstorable"));
        // The refusal happens before any status exists: kind encodingFailed, no status, and
        // afterwards no item under the key.
        const auto outcome = awaitTask(m_keychain.setValue(broken, name));
        const auto error = outcome.errorAs<KeychainError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), KeychainError::Kind::encodingFailed);
        QCOMPARE(error->status(), std::nullopt);
        QCOMPARE(error->description(), QStringLiteral("Failed to encode value for Keychain storage"));
        QCOMPARE(*awaitTask(m_keychain.getValue(name)).value, std::nullopt);
    }

    // A secret with a NUL byte inside, stored by another program, is unreadable, as bytes that are no
    // UTF-8 are: none, never the text up to the NUL (which is all libsecret hands QtKeychain), with the
    // reason in the debug log and no part of the secret anywhere in it. The keyring stays available.
    // Stored with QtKeychain's attributes (Seahorse, another QtKeychain program), read first through
    // QtKeychain, and by secret-tool without them, read over D-Bus alone.
    void secretWithANulByteIsUnreadable_data() {
        QTest::addColumn<bool>("bySecretTool");
        QTest::newRow("with QtKeychain's attributes") << false;
        QTest::newRow("stored by secret-tool") << true;
    }

    void secretWithANulByteIsUnreadable() {
        QFETCH(bool, bySecretTool);
        const QString name = key(QStringLiteral("nul-byte"));
        const QString before = onHeap(u"pk_81234567");
        const QString after = onHeap(u"NULTAIL_0417");
        const QString value = before + QChar(0) + after;
        // Stored from outside in both rows, so the store under test never saw the value.
        QVERIFY(bySecretTool ? SecretTool::store(m_service, name, value)
                             : OwnKeyringSession::storeFromOutside(m_service, name, value));
        // One item exists before the read, so the no-value answer below comes from refusing the
        // item, not from finding nothing.
        QCOMPARE(SecretServiceProbe().itemCount(m_service, name), 1);
        Log::setDebugEnabled(true);
        lines();
        // A fresh instance, with debug on and the capture emptied, so the only line expected comes
        // from this read.
        KeychainService fresh(m_service);
        const auto got = awaitTask(fresh.getValue(name));
        QVERIFY(got.finished && !got.failed());
        QCOMPARE(*got.value, std::nullopt);
        QCOMPARE(fresh.access(), SecretStore::Access::available);
        const QStringList logged = lines();
        // Status 0, the reason and the key name appear in the line, but nothing of the value.
        QCOMPARE(
            logged,
            QStringList{
                QStringLiteral("[Keychain] getValue failed for key '%1': 0 (holds a NUL byte)").arg(name)});
        // Not held either: asked again, the answer is the same.
        QCOMPARE(*awaitTask(fresh.getValue(name)).value, std::nullopt);
        // Every line, including any from the second read, is checked for the six characters on
        // each side of the NUL.
        for (const QString& line : logged + lines()) {
            QVERIFY2(!line.contains(before.right(6)) && !line.contains(after.left(6)), qPrintable(line));
        }
        // Deleted and stored again without the NUL, the secret reads.
        QVERIFY(!awaitTask(fresh.deleteValue(name)).failed());
        QCOMPARE(SecretServiceProbe().itemCount(m_service, name), 0);
        QVERIFY(!awaitTask(fresh.setValue(before + after, name)).failed());
        QCOMPARE(*awaitTask(KeychainService(m_service).getValue(name)).value, std::optional(before + after));
    }

    // Values the store reads or writes never reach a log line, whoever logs them.
    void valuesReadOrWrittenAreMaskedInTheLog() {
        const QString written = onHeap(u"written-secret-0417");
        const QString read = onHeap(u"read-secret-5521");
        const QString nameWritten = key(QStringLiteral("masked"));
        const QString nameRead = key(QStringLiteral("masked"));
        QVERIFY(!awaitTask(m_keychain.setValue(written, nameWritten)).failed());
        // One value is written by the store, and the other is stored from outside and only read by
        // it; both must be masked.
        QVERIFY(storeDirectly(m_service, nameRead, read));
        QCOMPARE(*awaitTask(m_keychain.getValue(nameRead)).value, std::optional(read));
        lines();
        // read.left(10) is only part of the read value, so a 10-character part is masked as well
        // as whole values.
        Log::notice(QStringLiteral("sending %1 and %2").arg(written, read.left(10)), Log::Category::api);
        // Notice lines appear without debug, and the API category prints as [API].
        QCOMPARE(lines(), QStringList{"[API] sending <redacted> and <redacted>"});
    }

    void errorDescriptions_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        // The status 7 is an arbitrary input that the text only repeats.
        QTest::newRow("save") << int(KeychainError::Kind::saveFailed) << "Failed to save to Keychain: 7";
        QTest::newRow("delete") << int(KeychainError::Kind::deleteFailed)
                                << "Failed to delete from Keychain: 7";
        QTest::newRow("encoding") << int(KeychainError::Kind::encodingFailed)
                                  << "Failed to encode value for Keychain storage";
    }

    void errorDescriptions() {
        QFETCH(int, kind);
        QFETCH(QString, description);
        // Builds the error from the kind column, which holds the kind as an int.
        const KeychainError error =
            kind == int(KeychainError::Kind::saveFailed)     ? KeychainError::saveFailed(7)
            : kind == int(KeychainError::Kind::deleteFailed) ? KeychainError::deleteFailed(7)
                                                             : KeychainError::encodingFailed();
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.description(), description);
        // Error::describe gives the same text as description() for a KeychainError.
        QCOMPARE(Error::describe(error), description);
    }

    void inMemoryFailuresKeepTheStoredValue() {
        InMemoryKeychain memory;
        memory.putItem(KeychainItem::clickUpAPIToken, onHeap(u"old"));
        // The next set fails with status 3, and failNextDelete arms the next delete to fail.
        memory.failNextSet(3);
        const auto set = awaitTask(memory.setValue(onHeap(u"new"), KeychainItem::clickUpAPIToken));
        QCOMPARE(set.errorAs<KeychainError>()->status(), std::optional(3));
        memory.failNextDelete();
        const auto deleted = awaitTask(memory.deleteValue(KeychainItem::clickUpAPIToken));
        QCOMPARE(deleted.errorAs<KeychainError>()->kind(), KeychainError::Kind::deleteFailed);
        // Both failures left the old value in place.
        QCOMPARE(memory.item(KeychainItem::clickUpAPIToken), std::optional(QStringLiteral("old")));
        // Each failure is armed for one call only.
        QVERIFY(!awaitTask(memory.setValue(onHeap(u"new"), KeychainItem::clickUpAPIToken)).failed());
        QCOMPARE(memory.item(KeychainItem::clickUpAPIToken), std::optional(QStringLiteral("new")));
        // From here on, reads give no value even though an item is stored.
        memory.setUnreadable(true);
        QCOMPARE(*awaitTask(memory.getValue(KeychainItem::clickUpAPIToken)).value, std::nullopt);
        // The counts include failed calls: one get, two sets (one failed) and one failed delete.
        QCOMPARE(memory.getCount(), 1);
        QCOMPARE(memory.setCount(), 2);
        QCOMPARE(memory.deleteCount(), 1);
    }

    // These names are the keys items are stored under, so changing any of them changes which
    // stored items are found.
    void itemNames() {
        QCOMPARE(KeychainItem::all(),
                 (QStringList{"clickup-api-token", "tools-ws-token", "tools-access-token",
                              "tools-refresh-token", "openai-api-token", "n8n-shared-key"}));
        // The application's own service name; the tests' name at m_service extends it with the
        // process id.
        QCOMPARE(KeychainService::shared().serviceName(), QStringLiteral("com.brisvane.Pendlow"));
    }
};

PENDLOW_TEST_MAIN(KeychainServiceTest)
#include "tst_KeychainService.moc"
