// The configuration snapshot: what it loads from the secret store and the settings, and when ClickUp
// and the Tools server count as configured.
#include "support/InMemoryKeychain.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/SettingsFileService.h"
#include "platform/secrets/KeychainItem.h"
#include "services/AppConfiguration.h"

#include <QTemporaryDir>

// Every test builds its own keychain and its own settings file, so tests share nothing but the
// temporary directory.
class AppConfigurationTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter behind settingsFile; it only ever increases, so every file name is new.
    int m_round = 0;

    // Gives s1.conf, s2.conf and so on inside a directory that lives as long as the test object,
    // so no settings service reads a file written by another.
    QString settingsFile() { return m_dir.filePath(QStringLiteral("s%1.conf").arg(++m_round)); }

private Q_SLOTS:
    // Both secrets and every setting written here must appear in the loaded snapshot, and with all
    // of them present both services count as configured.
    void loadsSecretsAndSettings() {
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_123"));
        keychain.putItem(KeychainItem::toolsWSToken, onHeap(u"ws-token"));
        SettingsFileService settings(settingsFile());
        settings.setTeamId(QStringLiteral("9001"));
        settings.setToolsUrl(QStringLiteral("https://tools.example/"));
        settings.setUserKey(QStringLiteral("jdoe"));
        const QDateTime end(QDate(2026, 3, 2), QTime(12, 0));
        settings.setSilentModeEnd(end);
        settings.setLightMode(true);
        settings.setDisableTimerWarning(true);

        // load is awaited to completion; its value is checked before it is dereferenced.
        const auto loaded = awaitTask(AppConfiguration::load(keychain, settings));
        QVERIFY(loaded.value);
        const AppConfiguration& c = *loaded.value;
        QCOMPARE(c.clickUpToken, std::optional<QString>(QStringLiteral("pk_123")));
        QCOMPARE(c.toolsWSToken, std::optional<QString>(QStringLiteral("ws-token")));
        QCOMPARE(c.teamId, QStringLiteral("9001"));
        QCOMPARE(c.toolsUrl, QStringLiteral("https://tools.example/"));
        QCOMPARE(c.userKey, QStringLiteral("jdoe"));
        QCOMPARE(c.silentModeEnd, std::optional<QDateTime>(end));
        QVERIFY(c.lightMode);
        QVERIFY(c.disableTimerWarning);
        QVERIFY(c.isClickUpConfigured());
        QVERIFY(c.isToolsConfigured());
    }

    // A stored ClickUp token that cannot be read is treated as absent, so ClickUp is not
    // configured even though the team id is set.
    void unreadableSecretsCountAsAbsent() {
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_123"));
        keychain.setUnreadable(true);
        SettingsFileService settings(settingsFile());
        settings.setTeamId(QStringLiteral("9001"));

        const auto loaded = awaitTask(AppConfiguration::load(keychain, settings));
        QVERIFY(!loaded.value->clickUpToken);
        QVERIFY(!loaded.value->isClickUpConfigured());
    }

    // Without an address and a user key the Tools token is not asked for: the Secret Service answers
    // an absent item over D-Bus at every refresh, which woke the idle application each minute.
    void toolsTokenIsReadOnlyWithAnAddressAndAUserKey_data() {
        // The Tools token is read only when both the address and the user key are non-empty; an
        // empty value in either skips the read.
        QTest::addColumn<QString>("toolsUrl");
        QTest::addColumn<QString>("userKey");
        QTest::addColumn<bool>("read");
        const QString url = QStringLiteral("https://tools.example/");
        // With both present, the ClickUp token and the Tools token are read: two keychain reads.
        QTest::newRow("both") << url << "jdoe" << true;
        QTest::newRow("no Tools address") << QString() << "jdoe" << false;
        QTest::newRow("no user key") << url << QString() << false;
        QTest::newRow("neither (the defaults)") << QString() << QString() << false;
    }

    void toolsTokenIsReadOnlyWithAnAddressAndAUserKey() {
        QFETCH(QString, toolsUrl);
        QFETCH(QString, userKey);
        QFETCH(bool, read);
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_123"));
        keychain.putItem(KeychainItem::toolsWSToken, onHeap(u"ws-token"));
        SettingsFileService settings(settingsFile());
        settings.setTeamId(QStringLiteral("9001"));
        settings.setToolsUrl(toolsUrl);
        settings.setUserKey(userKey);

        const auto loaded = awaitTask(AppConfiguration::load(keychain, settings));
        QVERIFY(loaded.value);
        // getCount counts reads: 2 when the Tools token was also read, 1 when only the ClickUp
        // token was.
        QCOMPARE(keychain.getCount(), read ? 2 : 1);
        // When it is not read the token is absent from the snapshot, even though the keychain
        // holds it.
        QCOMPARE(loaded.value->toolsWSToken, read ? std::optional(QStringLiteral("ws-token")) : std::nullopt);
        QCOMPARE(loaded.value->clickUpToken, std::optional(QStringLiteral("pk_123")));
        // Tools counts as configured only in the row where the token was read.
        QCOMPARE(loaded.value->isToolsConfigured(), read);
    }

    // An invalid QVariant means the token is absent, while an empty string means it is present but
    // empty, so both cases can be tested.
    void configured_data() {
        QTest::addColumn<QVariant>("clickUpToken"); // invalid: absent
        QTest::addColumn<QString>("teamId");
        QTest::addColumn<QVariant>("wsToken");
        QTest::addColumn<QString>("toolsUrl");
        QTest::addColumn<QString>("userKey");
        QTest::addColumn<bool>("clickUp");
        QTest::addColumn<bool>("tools");

        const QString url = QStringLiteral("https://tools.example/");
        // ClickUp needs a non-empty token and team id; Tools needs a non-empty web-service token,
        // address and user key.
        QTest::newRow("everything") << QVariant("pk") << "1" << QVariant("ws") << url << "key" << true
                                    << true;
        QTest::newRow("no ClickUp token")
            << QVariant() << "1" << QVariant("ws") << url << "key" << false << true;
        // An empty ClickUp token is not enough for ClickUp; this row also has no web-service
        // token, so Tools is not configured either.
        QTest::newRow("empty ClickUp token")
            << QVariant("") << "1" << QVariant() << url << "key" << false << false;
        QTest::newRow("empty team id")
            << QVariant("pk") << "" << QVariant() << url << "key" << false << false;
        // An empty web-service token counts like a missing one for Tools, while ClickUp is
        // unaffected.
        QTest::newRow("empty web-service token")
            << QVariant("pk") << "1" << QVariant("") << url << "key" << true << false;
        QTest::newRow("no Tools address") << QVariant("pk") << "1" << QVariant("ws") << ""
                                          << "key" << true << false;
        QTest::newRow("no user key") << QVariant("pk") << "1" << QVariant("ws") << url << "" << true << false;
    }

    void configured() {
        QFETCH(QVariant, clickUpToken);
        QFETCH(QString, teamId);
        QFETCH(QVariant, wsToken);
        QFETCH(QString, toolsUrl);
        QFETCH(QString, userKey);
        QFETCH(bool, clickUp);
        QFETCH(bool, tools);
        // The snapshot is filled in directly without load, so only the two predicates are tested
        // here.
        AppConfiguration c;
        if (clickUpToken.isValid()) {
            c.clickUpToken = clickUpToken.toString();
        }
        c.teamId = teamId;
        if (wsToken.isValid()) {
            c.toolsWSToken = wsToken.toString();
        }
        c.toolsUrl = toolsUrl;
        c.userKey = userKey;
        QCOMPARE(c.isClickUpConfigured(), clickUp);
        QCOMPARE(c.isToolsConfigured(), tools);
    }
};

PENDLOW_TEST_MAIN(AppConfigurationTest)
#include "tst_AppConfiguration.moc"
