/*
 * Builds an AppState over fake services and offers steps that store credentials, load
 * configuration, enable silent mode and drive planning fetches. The asynchronous steps wait on
 * awaitTask before returning.
 */
#include "AppStateFixture.h"

#include "support/TaskAwait.h"

#include "platform/secrets/KeychainItem.h"
#include "services/alerts/SilentMode.h"

#include <QTest>

// The clock is faked only when a moment is given; otherwise no fake clock exists.
AppStateFixture::AppStateFixture(std::optional<QDateTime> now)
    : m_clock(now ? std::make_unique<FakeClock>(*now) : nullptr)
    , m_state(std::make_unique<AppState>(clickUp, tools, keychain, settings, notifications, toasts, panels)) {
}

AppStateFixture::~AppStateFixture() {
    // The state is destroyed here, before any member of the fixture, whatever their declaration
    // order.
    m_state.reset();
}

void AppStateFixture::storeClickUpSettings(const QString& token) {
    keychain.putItem(KeychainItem::clickUpAPIToken, token);
    settings.setTeamId(teamId);
}

void AppStateFixture::storeToolsSettings(const QString& token) {
    keychain.putItem(KeychainItem::toolsWSToken, token);
    settings.setToolsUrl(QStringLiteral("https://tools.example.com/"));
    settings.setUserKey(QStringLiteral("user-key"));
}

// Stored settings take effect only through loadConfiguration, so each configure step runs it right
// after storing.
void AppStateFixture::configureClickUp() {
    storeClickUpSettings();
    loadConfiguration();
}

void AppStateFixture::configureTools() {
    storeToolsSettings();
    loadConfiguration();
}

void AppStateFixture::loadConfiguration() {
    QVERIFY(awaitTask(m_state->loadConfiguration()).finished);
}

void AppStateFixture::enableSilentMode() {
    awaitTask(m_state->silentMode().enable(3600));
}

void AppStateFixture::checkOneTimerStart(const QString& taskId) {
    // Passes only if exactly one start-timer call reached the fake client, for the fixture's team
    // and the given task.
    const QList<FakeClickUpAPI::Call> starts = clickUp.calls(FakeClickUpAPI::startTimerOp);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.constFirst().teamId, teamId);
    QCOMPARE(starts.constFirst().taskId, taskId);
}

void AppStateFixture::fetchPlanning(const QList<PlanningTask>& tasks) {
    // Also clears any leftover failure, so this fetch gets the given tasks.
    tools.planning = {tasks, onHeap(u"1.0")};
    tools.failure = nullptr;
    awaitTask(m_state->planningState()->fetchPlanning(QString(), QString(), std::nullopt));
}

void AppStateFixture::failPlanning(std::exception_ptr error) {
    tools.failure = error;
    awaitTask(m_state->planningState()->fetchPlanning(QString(), QString(), std::nullopt));
    // The failure is cleared after the fetch, so later fetches succeed unless a test sets one
    // again.
    tools.failure = nullptr;
}
