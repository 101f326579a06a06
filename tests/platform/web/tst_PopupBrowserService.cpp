// The in-app browser window: the pendlow-web window's title, size, placement and floating state,
// one window at a time, the default-browser setting, refused addresses, and QtWebEngine staying out
// of this process.

#include "core/SettingsFileService.h"
#include "platform/web/PopupBrowserService.h"
#include "support/FakeHttpServer.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"
#include "support/WebHelperPath.h"
#include "support/WebHelperWait.h"
#include "support/X11TestWindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {
// Drives PopupBrowserService against a local FakeHttpServer and the built web helper, and checks
// on the X11 display what each open() call produces. init() gives every test function new settings
// and a new service. It points the service at the built helper and swaps the desktop opener for a
// lambda that records URLs in m_openedOnDesktop, so a test can tell its own window apart from a
// desktop hand-off. cleanup() destroys the service first and then checks that its helper process
// ended with it. waitForWindow() polls the viewable windows of windowProcessId() until exactly one
// appears; most tests start from it. The rest cover refused addresses, a missing helper program,
// and this process never mapping a WebEngine library.
constexpr int kWindowTimeoutMs = webHelperWaitMs(20000);
// How long a replaced or closed helper may take to end.
constexpr int kEndTimeoutMs = webHelperWaitMs(20000);
} // namespace

// m_server and m_dir live for the whole test case, while m_settings and m_browser are rebuilt by
// init() for each test function and each data row.
class PopupBrowserServiceTest : public QObject {
    Q_OBJECT

    FakeHttpServer m_server;
    // Used only to build the path of a helper program that is never created, for the
    // missing-helper test.
    QTemporaryDir m_dir;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<PopupBrowserService> m_browser;
    // URLs the service handed to the desktop opener installed by init(); an empty list means
    // nothing went out that way.
    QList<QUrl> m_openedOnDesktop;

    // Keeps the server's scheme, host and port and replaces only the path, so every page opened
    // here is answered by m_server, through a route or through the fallback.
    QUrl page(const QString& path) const {
        QUrl url = m_server.baseUrl();
        url.setPath(path);
        return url;
    }

    // The window of the helper showing the latest page, once it is on screen.
    std::optional<X11TestWindows::WindowInfo> waitForWindow() {
        // Once found is set it stays set. While the helper has no viewable window, or more than
        // one, polling goes on. After kWindowTimeoutMs it returns empty and the caller's QVERIFY
        // fails. windowProcessId() is read again on every poll, so after a replacement it follows
        // the new helper.
        std::optional<X11TestWindows::WindowInfo> found;
        (void)QTest::qWaitFor(
            [&] {
                const auto windows = X11TestWindows::viewableWindowsOf(m_browser->windowProcessId());
                if (windows.size() == 1) {
                    found = windows.first();
                }
                return found.has_value();
            },
            kWindowTimeoutMs);
        return found;
    }

private Q_SLOTS:
    // Runs once before all tests, so a helper that was never built fails here instead of as a
    // window timeout in every test.
    void initTestCase() {
        QVERIFY(QFile::exists(builtWebHelper()));
        prepareWebHelperEnvironment();
        // Any path without a route gets an HTML page whose body repeats the path, so any address
        // the helper loads gets a usable page.
        m_server.setFallback([](const FakeHttpServer::Request& request) {
            FakeHttpServer::Response response;
            response.body =
                "<html><head><title>Page</title></head><body>" + request.path.toUtf8() + "</body></html>";
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
            return response;
        });
    }

    // New settings for each test, so the size and default-browser values set by one test never
    // reach the next.
    void init() {
        m_settings = std::make_unique<TestSettings>();
        m_browser = std::make_unique<PopupBrowserService>(*m_settings);
        m_browser->setHelperProgram(builtWebHelper());
        m_openedOnDesktop.clear();
        // No outside browser is started; returning true reports success for every URL it is given.
        m_browser->setDesktopOpener([this](const QUrl& url) {
            m_openedOnDesktop << url;
            return true;
        });
        // The server's request log is kept across tests, so it is cleared here for request counts
        // and requests().first() to start from this test.
        m_server.clearRequests();
    }

    void cleanup() {
        // The helper must not outlive the service.
        const qint64 pid = m_browser->windowProcessId();
        // The service is reset before the check with no wait in between, so destroying it has to
        // end the helper at once; a pid of 0 means no helper was running, as for refused
        // addresses.
        m_browser.reset();
        QVERIFY(!X11TestWindows::processAlive(pid) || pid == 0);
        m_settings.reset();
    }

    // Unset and 0 x 0 both give 900 x 700, and 1200 x 800 is kept. 200 x -50 gives 400 x 300, so
    // the minimum applies to each side on its own. The last row's title looks like a command-line
    // option and must arrive as the title, not as a width.
    void theWindowHasTheTitleAndTheConfiguredSize_data() {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("expected");
        // The curly quotes and dash are not ASCII; they must reach the X11 window title unchanged.
        const QString title = QStringLiteral("Fix the “login” bug – ClickUp");
        QTest::newRow("unset") << QVariant() << QVariant() << title << QSize(900, 700);
        QTest::newRow("0 x 0") << QVariant(0) << QVariant(0) << title << QSize(900, 700);
        QTest::newRow("1200 x 800") << QVariant(1200) << QVariant(800) << title << QSize(1200, 800);
        QTest::newRow("below the minimum") << QVariant(200) << QVariant(-50) << title << QSize(400, 300);
        QTest::newRow("title like an option")
            << QVariant(1000) << QVariant(600) << QStringLiteral("--width=500") << QSize(1000, 600);
    }

    void theWindowHasTheTitleAndTheConfiguredSize() {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QString, title);
        QFETCH(QSize, expected);
        m_settings->setValue(QStringLiteral("popupBrowserWidth"), width);
        m_settings->setValue(QStringLiteral("popupBrowserHeight"), height);

        m_browser->open(page(QStringLiteral("/task/86abc")), title);
        const auto window = waitForWindow();
        QVERIFY(window);
        QCOMPARE(window->title, title);
        QCOMPARE(window->geometry.size(), expected);
        // The minimum size is the same 400 x 300 in every row, whatever size was configured.
        QCOMPARE(window->minimumSize, QSize(400, 300));
        // _NET_WM_STATE_ABOVE is the floating state; on failure the message lists every state the
        // window has.
        QVERIFY2(window->states.contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                 qPrintable(window->states.join(' ')));
        // The window's centre must match the centre of the primary screen's available geometry
        // within one pixel, which allows for halving an odd difference.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(qAbs(window->geometry.center().x() - screen.center().x()) <= 1 &&
                     qAbs(window->geometry.center().y() - screen.center().y()) <= 1,
                 qPrintable(
                     QStringLiteral("window at %1,%2").arg(window->geometry.x()).arg(window->geometry.y())));
        // The helper must really load the page from the server, and the first request's path must
        // be the one passed to open().
        QVERIFY(m_server.waitForRequests(1, kWindowTimeoutMs));
        QCOMPARE(m_server.requests().first().path, QStringLiteral("/task/86abc"));
        // The default-browser setting is never set in these rows, so nothing may go to the desktop
        // opener.
        QVERIFY(m_openedOnDesktop.isEmpty());
    }

    void anotherPageReplacesTheWindow() {
        m_browser->open(page(QStringLiteral("/first")), QStringLiteral("First"));
        QVERIFY(waitForWindow());
        const qint64 first = m_browser->windowProcessId();
        // The first helper's descendants are recorded while it still runs, so their ends can be
        // checked after it is replaced.
        const QList<qint64> firstChildren = X11TestWindows::descendantsOf(first);

        m_browser->open(page(QStringLiteral("/second")), QStringLiteral("Second"));
        const auto window = waitForWindow();
        QVERIFY(window);
        QCOMPARE(window->title, QStringLiteral("Second"));
        // The second page brings a new helper process, not the first one navigating.
        QVERIFY(m_browser->windowProcessId() != first);
        // Both the replaced helper and every process it started must end, each within
        // kEndTimeoutMs.
        QTRY_VERIFY_WITH_TIMEOUT(!X11TestWindows::processAlive(first), kEndTimeoutMs);
        for (const qint64 child : firstChildren) {
            QTRY_VERIFY_WITH_TIMEOUT(!X11TestWindows::processAlive(child), kEndTimeoutMs);
        }
        // Filtered by method and path because the request log also holds the first page's request.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests("GET", QStringLiteral("/second")).isEmpty(),
                                 webHelperWaitMs(20000));
    }

    void theWindowGoesBackAndForward() {
        // Alt+Left/Alt+Right and the mouse's side buttons move through the window's history. The
        // pages may not be kept, so every step reloads its page and the server sees it.
        const QByteArray noStore = "no-store";
        auto html = [noStore](const QByteArray& body) {
            FakeHttpServer::Response response;
            response.body = "<html><body style=\"margin:0\">" + body + "</body></html>";
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
            response.headers.append(qMakePair(QByteArray("Cache-Control"), noStore));
            return response;
        };
        m_server.route("GET", QStringLiteral("/a"),
                       html("<a href=\"/b\" style=\"display:block;width:100%;height:2000px\">next</a>"));
        m_server.route("GET", QStringLiteral("/b"), html("<p>second</p>"));
        m_browser->open(page(QStringLiteral("/a")), QStringLiteral("History"));
        const auto window = waitForWindow();
        QVERIFY(window);
        const QPoint inside = window->geometry.topLeft() + QPoint(100, 100);

        // Each input is harmless once its step is done, so it is repeated until the page arrives
        // (other tests' windows may take the focus meanwhile: it is given back first).
        const QStringList focus{QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                QString::number(window->id)};
        // Returns true as soon as the server has seen path at least visits times. Each attempt
        // gives the focus back through xdotool, sends the input and waits 500 ms, for up to 20
        // times kWebHelperSlowdown attempts.
        const auto step = [&](const QStringList& input, const QString& path, int visits) {
            for (int attempt = 0; attempt < 20 * kWebHelperSlowdown; ++attempt) {
                if (m_server.requests("GET", path).size() >= visits) {
                    return true;
                }
                QProcess::execute(QStringLiteral("xdotool"), focus + input);
                QTest::qWait(500);
            }
            return m_server.requests("GET", path).size() >= visits;
        };
        const QStringList pointAndClick{QStringLiteral("mousemove"), QString::number(inside.x()),
                                        QString::number(inside.y()), QStringLiteral("click")};
        // The counts trace the history: a click on the link loads /b (1). alt+Left returns to /a
        // (2, counting the load from open). Button 9 goes forward to /b (2), button 8 back to /a
        // (3), and alt+Right forward to /b (3).
        QVERIFY(step(pointAndClick + QStringList{QStringLiteral("1")}, QStringLiteral("/b"), 1));
        QVERIFY(step({QStringLiteral("key"), QStringLiteral("alt+Left")}, QStringLiteral("/a"), 2));
        QVERIFY(step(pointAndClick + QStringList{QStringLiteral("9")}, QStringLiteral("/b"), 2));
        QVERIFY(step(pointAndClick + QStringList{QStringLiteral("8")}, QStringLiteral("/a"), 3));
        QVERIFY(step({QStringLiteral("key"), QStringLiteral("alt+Right")}, QStringLiteral("/b"), 3));
    }

    void theUserClosingTheWindowEndsTheHelper() {
        m_browser->open(page(QStringLiteral("/task")), QStringLiteral("Task"));
        const auto window = waitForWindow();
        QVERIFY(window);
        const qint64 pid = m_browser->windowProcessId();
        // Closes the window as a user would. The service must notice the helper ending and set
        // windowProcessId() back to 0 without any call from the test.
        X11TestWindows::requestClose(window->id);
        QTRY_VERIFY_WITH_TIMEOUT(!X11TestWindows::processAlive(pid), kEndTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->windowProcessId(), qint64(0), kEndTimeoutMs);
    }

    void theDefaultBrowserSettingUsesTheDesktopAndLeavesTheWindow() {
        m_browser->open(page(QStringLiteral("/own")), QStringLiteral("Own"));
        QVERIFY(waitForWindow());
        const qint64 own = m_browser->windowProcessId();

        // The setting changes after the service was built, so open() must read it on each call.
        m_settings->setUseDefaultBrowser(true);
        const QUrl address(QStringLiteral("https://app.clickup.com/t/86abc"));
        m_browser->open(address, QStringLiteral("ClickUp Task"));
        // The list comparison means the desktop opener received exactly this one address and
        // nothing else.
        QCOMPARE(m_openedOnDesktop, QList<QUrl>{address});
        // The short wait gives any helper started anyway time to replace the own window before the
        // pid check.
        QTest::qWait(300);
        // The window already open stays as it was: same process and still one viewable window.
        QCOMPARE(m_browser->windowProcessId(), own);
        QCOMPARE(X11TestWindows::viewableWindowsOf(own).size(), 1);
    }

    // Each refused address is tried with the default-browser setting off and on. The rows cover
    // non-web schemes, an http address with no host, and an empty address.
    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("defaultBrowser");
        for (const bool defaultBrowser : {false, true}) {
            const char* where = defaultBrowser ? ", default browser" : ", own window";
            QTest::addRow("file%s", where) << QStringLiteral("file:///etc/passwd") << defaultBrowser;
            QTest::addRow("script%s", where) << QStringLiteral("javascript:alert(1)") << defaultBrowser;
            QTest::addRow("mail%s", where) << QStringLiteral("mailto:someone@example.com") << defaultBrowser;
            QTest::addRow("no host%s", where) << QStringLiteral("http:///path") << defaultBrowser;
            QTest::addRow("empty%s", where) << QString() << defaultBrowser;
        }
    }

    void onlyWebAddressesAreOpened() {
        QFETCH(QString, address);
        QFETCH(bool, defaultBrowser);
        m_settings->setUseDefaultBrowser(defaultBrowser);
        m_browser->open(QUrl(address), QStringLiteral("Title"));
        // Neither path may take a refused address: no helper runs and the desktop opener gets
        // nothing.
        QCOMPARE(m_browser->windowProcessId(), qint64(0));
        QVERIFY(m_openedOnDesktop.isEmpty());
    }

    void aMissingHelperOpensNothing() {
        // The path inside the temporary directory is never created, so the helper cannot start.
        m_browser->setHelperProgram(m_dir.filePath(QStringLiteral("absent")));
        m_browser->open(page(QStringLiteral("/task")), QStringLiteral("Task"));
        // A short wait lets a start failure reported later arrive before the checks. The service
        // must neither keep a pid nor fall back to the desktop opener.
        QTest::qWait(200);
        QCOMPARE(m_browser->windowProcessId(), qint64(0));
        QVERIFY(m_openedOnDesktop.isEmpty());
    }

    void thisProcessNeverLoadsTheWebEngine() {
        m_browser->open(page(QStringLiteral("/task")), QStringLiteral("Task"));
        QVERIFY(waitForWindow());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // libQt6Widgets must appear, which proves the map lists library names at all. No mapped
        // file may contain WebEngine while a page is on screen, because the page is shown by the
        // helper process.
        QVERIFY(mapped.contains("libQt6Widgets"));
        QVERIFY(!mapped.contains("WebEngine"));
    }
};

PENDLOW_TEST_MAIN(PopupBrowserServiceTest)
#include "tst_PopupBrowserService.moc"
