// The application's wiring of the report windows: the popover's "View Full Report" opens the
// "App Usage Report" window through the application's window service, and a second click raises it;
// the report's dashboard follows the timer's stop and start.
#include "support/AppRig.h"
#include "support/ClickUpSamples.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "app/PendlowApp.h"
#include "core/Clock.h"
#include "platform/secrets/KeychainItem.h"
#include "services/AppState.h"
#include "services/clickup/TimerState.h"
#include "services/reports/UsageReportState.h"
#include "services/usage/AppUsageSwitch.h"
#include "ui/menubar/AppUsageSection.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PopoverWindow.h"
#include "ui/menubar/TimerStatusView.h"
#include "ui/reports/AppUsageReportOpener.h"
#include "ui/reports/AppUsageReportView.h"
#include "ui/reports/DashboardTabContent.h"
#include "ui/reports/DashboardView.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <memory>

class ReportWiringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewFullReportOpensTheReport() {
        AppRig rig;
        rig.settings.setIsAppUsageTrackingEnabled(true);
        auto app = rig.makeApp();
        QVERIFY(!awaitTask(app->appState().loadConfiguration()).failed());
        QVERIFY(app->appState().appUsageSwitch().isActive());
        AppUsageSection* section = app->popover().content()->appUsageSection();
        QTRY_VERIFY(section->findChild<QToolButton*>(QStringLiteral("viewFullReportButton")));
        auto* button = section->findChild<QToolButton*>(QStringLiteral("viewFullReportButton"));
        QVERIFY(!app->usageReportWindows().window());

        button->click();
        QPointer<AppUsageReportView> report = app->usageReportWindows().window();
        QVERIFY(report);
        QVERIFY(report->isVisible());
        QCOMPARE(report->windowTitle(), QStringLiteral("App Usage Report"));
        QTRY_VERIFY(report->state().selectedSummary().has_value());

        section->findChild<QToolButton*>(QStringLiteral("viewFullReportButton"))->click();
        QCOMPARE(app->usageReportWindows().window(), report.data());

        // The application frees an open report window when it goes.
        app.reset();
        QVERIFY(report.isNull());
    }

    // With the report's Dashboard on today, the popover's "Stop" puts the stopped timer's entry in the
    // CLICKUP lane (no click on "Today" needed), and a start has today's entries loaded again.
    void dashboardLaneFollowsTheTimer() {
        AppRig rig;
        rig.settings.setIsAppUsageTrackingEnabled(true);
        rig.keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_1234"));
        rig.settings.setTeamId(onHeap(u"9001"));
        auto app = rig.makeApp();
        QVERIFY(!awaitTask(app->appState().loadConfiguration()).failed());
        const QDateTime started = Clock::now().addSecs(-60);
        rig.clickUp.runningTimer = timerOn(onHeap(u"t-1"), started);
        QVERIFY(!awaitTask(app->appState().timerState()->fetchActiveTimer(onHeap(u"9001"))).failed());

        app->usageReportWindows().showReport();
        QPointer<AppUsageReportView> report = app->usageReportWindows().window();
        QTRY_VERIFY(report->dashboardTab()->dashboardView());
        QVERIFY(report->dashboardTab()->dashboardView()->timeEntries().isEmpty());

        rig.clickUp.timeEntries = {finishedEntry(onHeap(u"e-1"), started, 1)};
        app->popover()
            .content()
            ->timerStatusView()
            ->findChild<QPushButton*>(QStringLiteral("stopButton"))
            ->click();
        QTRY_COMPARE(report->dashboardTab()->dashboardView()->timeEntries().size(), 1);

        const int fetches = rig.clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp);
        rig.clickUp.timeEntries.prepend(runningEntry(onHeap(u"e-2"), Clock::now()));
        QVERIFY(!awaitTask(app->appState().timerState()->startTimer(onHeap(u"9001"), onHeap(u"t-2"), true))
                     .failed());
        QTRY_COMPARE(report->dashboardTab()->dashboardView()->timeEntries().size(), 2);
        QVERIFY(rig.clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp) > fetches);
    }
};

PENDLOW_TEST_MAIN(ReportWiringTest)
#include "tst_ReportWiring.moc"
