// A picture of the export dialog with the sample day and an AI summary, for the README: saved as
// $PENDLOW_SCREENSHOT_DIR/export.png (scripts/screenshot-export.sh). Without the variable it only
// checks that the dialog renders.
#include "support/ExportSamples.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"
#include "support/UsageSamples.h"

#include "platform/secrets/KeychainItem.h"
#include "services/openai/OpenAIService.h"
#include "services/usage/ActivityGrouping.h"
#include "ui/reports/ExportView.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>

class ExportScreenshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { usagesamples::pinZoneAndLocale(); }

    void rendersTheSampleDay() {
        // Pins the clock to the sample export's now for every time the dialog shows.
        const FakeClock clock(exportsamples::now());
        FakeHttpServer server;
        // Every POST to the completions path gets this one fixed reply, so the summary in the
        // picture is the same on each run.
        server.route("POST", QStringLiteral("/v1/chat/completions"),
                     FakeHttpServer::Response::json(
                         j("{'choices':[{'message':{'role':'assistant','content':'I started the day in the "
                           "editor on main.cpp for task 86c1 and reviewed pull request #12 before ten. After "
                           "a short break I cleaned up the build in the terminal, and since noon I have been "
                           "in Slack for task 86c2. About 81% of the time was tracked.'}}]}")));
        TestSettings settings;
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::openAIAPIToken, onHeap(u"sk-screenshot"));
        QUrl base = server.baseUrl();
        // Base path /v1, so the service's chat requests land on the routed /v1/chat/completions.
        base.setPath(QStringLiteral("/v1"));
        OpenAIService openAI(keychain, settings, base);
        const ActivityGrouping grouping(settings);

        QWidget window;
        window.resize(760, 720);
        window.show();
        // Held by QPointer, so the final delete does nothing if the dialog has already gone.
        QPointer<ExportView> dialog = new ExportView(exportsamples::day(), openAI, grouping, &window);
        QSignalSpy checked(dialog.data(), &ExportView::openAIConfigurationChecked);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        // The in-memory keychain can answer before the wait starts, so the spy is checked before
        // waiting.
        QVERIFY(!checked.isEmpty() || checked.wait(testsupport::hangMs));
        QSignalSpy finished(dialog.data(), &ExportView::aiSummaryFinished);
        dialog->generateAISummary();
        QVERIFY(finished.wait(testsupport::hangMs));
        // A short pause so the finished summary is drawn before the grab.
        QTest::qWait(100);

        const QImage image = dialog->grab().toImage();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("PENDLOW_SCREENSHOT_DIR");
        // Saves only when a directory is given; otherwise the case ends after the render check.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            const QString path = dir + "/export.png";
            QVERIFY(image.save(path));
            qInfo("saved %s", qPrintable(path));
        }
        delete dialog.data();
    }
};

PENDLOW_TEST_MAIN(ExportScreenshotTest)
#include "tst_ExportScreenshot.moc"
