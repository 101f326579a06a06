// The popover and the keyring's unlock prompt, on the test display with the real prompter
// (gcr-prompter, which gnome-keyring starts on the bus for its prompt): with the keyring locked,
// opening the popover brings the prompt up, and the password typed at once through XTest, without a
// click, goes to the prompt and unlocks; the popover stays open, shows the running timer and today's
// entries, and holds the pointer and keyboard again.
//
// Locking a keyring would disturb every other test of the session, so the case runs in a child
// process on a session bus and gnome-keyring of its own.
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/OwnKeyringSession.h"
#include "support/PromptAnswer.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/KeychainService.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PopoverWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>

#include <memory>

namespace {
const QDateTime kMondayMorning(QDate(2026, 3, 2), QTime(10, 0));
} // namespace

class PopoverKeyringPromptTest : public QObject {
    Q_OBJECT

    // A service name of this process's own keeps its items apart from the application's.
    const QString m_service =
        QStringLiteral("com.brisvane.Pendlow.test-%1").arg(QCoreApplication::applicationPid());

private Q_SLOTS:
    void passwordTypedAtOnceUnlocksAndThePopoverShowsTheTimer() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        KeychainService keychain(m_service);
        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken,
                                                    onHeap(u"pk_81234567_POPOVER")));
        QVERIFY(OwnKeyringSession::lockDefaultCollection());
        AppStateFixture fixture(kMondayMorning);
        fixture.settings.setTeamId(AppStateFixture::teamId);
        fixture.clickUp.runningTimer =
            timerOn(onHeap(u"86c0run"), kMondayMorning.addSecs(-1500), onHeap(u"Write the release notes"));
        fixture.clickUp.timeEntries = {finishedEntry(onHeap(u"7001"), kMondayMorning.addSecs(-7200), 45)};
        AppState state(fixture.clickUp, fixture.tools, keychain, fixture.settings, fixture.notifications,
                       fixture.toasts, fixture.panels);
        PopoverWindow popover(state, fixture.settings, fixture.toasts, fixture.panels);

        // The user clicked the tray item: the pointer is there as the popover opens, the prompt
        // comes up, and the user types the password and Return straight away.
        const QRect item(1800, 0, 24, 24);
        QCursor::setPos(item.center());
        PromptAnswer unlock(PromptAnswer::Answer::unlock, PromptAnswer::Typing::atOnce);
        popover.showAt(item);
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QTRY_VERIFY2(!OwnKeyringSession::isDefaultCollectionLocked(),
                     "the typed password did not reach the prompt");
        QVERIFY2(unlock.answered(), "no unlock prompt when the popover opened");
        QTRY_VERIFY(state.timerState()->activeTimer().has_value());
        QTRY_VERIFY(!state.refreshService()->isRefreshing());
        QVERIFY(popover.isVisible());
        QCOMPARE(state.keychainAccess(), SecretStore::Access::available);
        const auto* taskName = popover.findChild<QLabel*>(QStringLiteral("taskNameLabel"));
        QVERIFY(taskName && taskName->isVisible());
        QCOMPARE(taskName->text(), QStringLiteral("Write the release notes"));
        QCOMPARE(state.worklogState()->timeEntries().size(), 1);
        // The popover holds the pointer and the keyboard again: a click outside closes it as before.
        QTRY_VERIFY(popover.holdsInput());
    }
};

PENDLOW_TEST_MAIN(PopoverKeyringPromptTest)
#include "tst_PopoverKeyringPrompt.moc"
