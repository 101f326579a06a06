// The n8n tab against a loopback webhook (plain and with a self-signed certificate) and an in-memory
// secret store: what it loads, Save and Test with what they store and send, each test outcome, a key
// the secret store refuses, trusting a certificate after a test failed on it, and a Save the settings
// store can keep for the session alone.
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/SecretFormPageRig.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "platform/secrets/KeychainItem.h"
#include "services/forwarding/EmailForwardingService.h"
#include "services/forwarding/EmailSource.h"
#include "ui/settings/N8NSettingsTab.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SettingsResultLabel.h"
#include "ui/settings/SettingsWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Both fake servers route this path, and endpoint() appends it to a server's base address, so a
// typed address reaches the routed handler only when it is built through endpoint().
const QString hookPath = QStringLiteral("/webhook/settings-test");

// Reads a named fixture from the services/forwarding folder through fixtureOf, so these tests
// share one file set with the forwarding tests rather than keeping copies.
QByteArray forwardingFixture(const QString& name) {
    // The forwarding tests' certificate and key.
    return fixtureOf("services/forwarding", name);
}

// Stands in for the mail client as the tab's email source: both getters return the public fields
// as they stand, so a test empties one with reset() before pressing Test.
class FakeCapture : public EmailSource {
public:
    // Both values start filled, so by default the test forward has a subject and a link;
    // testOutcomes resets either one to reach the "no e-mail open" or "no link" messages.
    std::optional<QString> subject = onHeap(u"Invoice 4411");
    std::optional<QString> link = onHeap(u"https://mail.example.com/m/4411");

    std::optional<QString> getEmailSubject() override { return subject; }
    std::optional<QString> getEmailLink() override { return link; }
};

// The base class supplies the tab pointer and the shared helpers used below (load, press, button,
// result, savedShown, showInWindow, confirmation); this rig adds the stores and services the n8n
// tab is built over.
struct Rig : SecretFormPageRig<N8NSettingsTab> {
    TestSettings settings;
    InMemoryKeychain keychain;
    FakeCapture capture;
    // Members are built in declaration order, so settings, keychain and capture must stay above
    // this line: the forwarding service is built from references to all three.
    EmailForwardingService forwarding{keychain, settings, capture};

    // The tab is made in the body, after every member exists, because it takes references to the
    // keychain, the settings and the forwarding service.
    Rig() { tab = std::make_unique<N8NSettingsTab>(keychain, settings, forwarding); }
    // The tab goes before the services it was given.
    ~Rig() { tab.reset(); }

    static QString endpoint(const FakeHttpServer& server) {
        QUrl url = server.baseUrl();
        url.setPath(hookPath);
        return url.toString();
    }

    // Looks the field up by object name, so renaming a field in the tab makes this return null and
    // the test crash at its first use.
    QLineEdit* field(const QString& name) const { return tab->findChild<QLineEdit*>(name); }
    // isVisibleTo(tab) asks whether the row would show if the tab were shown, so the check also
    // works in the tests that never put the tab on screen.
    bool trustOffered() const {
        return tab->findChild<QWidget*>(QStringLiteral("trustRow"))->isVisibleTo(tab.get());
    }
};

} // namespace

class N8NSettingsTabTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreAndLoading();
    void saveStoresWhatTheFieldsHold_data();
    void saveStoresWhatTheFieldsHold();
    void refusedKeyStopsTheSave_data();
    void refusedKeyStopsTheSave();
    void testOutcomes_data();
    void testOutcomes();
    void testSendsTheTypedKey_data();
    void testSendsTheTypedKey();
    void trustTheCertificateAfterAFailedTest();
    void anotherAddressWithdrawsTheTrustOffer();
    void n8nAnswersShowWhole_data();
    void n8nAnswersShowWhole();
    void aSaveKeptForTheSessionAloneSaysSo();
};

// Test needs an address and Save does not: with both fields empty only Test is disabled, and
// typing an address enables it. The second load shows that each load reads the stores again.
void N8NSettingsTabTest::emptyStoreAndLoading() {
    Rig rig;
    rig.load();
    QCOMPARE(rig.field(QStringLiteral("endpointField"))->text(), QString());
    QCOMPARE(rig.field(QStringLiteral("sharedKeyField"))->text(), QString());
    QCOMPARE(rig.field(QStringLiteral("sharedKeyField"))->echoMode(), QLineEdit::Password);
    QVERIFY(!rig.button(QStringLiteral("testButton"))->isEnabled());
    QVERIFY(rig.button(QStringLiteral("saveButton"))->isEnabled());
    rig.field(QStringLiteral("endpointField"))->setText(QStringLiteral("https://n8n.example.com/webhook/x"));
    QVERIFY(rig.button(QStringLiteral("testButton"))->isEnabled());

    rig.settings.setN8nEndpoint(onHeap(u"https://n8n.example.com/webhook/stored"));
    rig.keychain.putItem(KeychainItem::n8nSharedKey, onHeap(u"shared-stored"));
    rig.load();
    QCOMPARE(rig.field(QStringLiteral("endpointField"))->text(),
             QStringLiteral("https://n8n.example.com/webhook/stored"));
    QCOMPARE(rig.field(QStringLiteral("sharedKeyField"))->text(), QStringLiteral("shared-stored"));
}

// Each row names what the fields hold at Save and what the secret store should hold afterwards;
// the address column is both the typed and the expected stored value.
void N8NSettingsTabTest::saveStoresWhatTheFieldsHold_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storedKey"); // "<none>": no key stored
    QTest::newRow("address and key, trimmed") << "https://n8n.example.com/webhook/a"
                                              << "  key-1 \n"
                                              << "key-1";
    QTest::newRow("an empty key removes the stored one") << "https://n8n.example.com/webhook/a"
                                                         << ""
                                                         << "<none>";
    QTest::newRow("an empty address is written") << ""
                                                 << "key-2"
                                                 << "key-2";
}

// Starting from a stored address and key makes every row overwrite or remove something, so a Save
// that wrote nothing would fail the comparisons.
void N8NSettingsTabTest::saveStoresWhatTheFieldsHold() {
    QFETCH(QString, endpoint);
    QFETCH(QString, key);
    QFETCH(QString, storedKey);
    Rig rig;
    rig.settings.setN8nEndpoint(onHeap(u"https://old.example.com/hook"));
    rig.keychain.putItem(KeychainItem::n8nSharedKey, onHeap(u"key-old"));
    rig.load();
    rig.field(QStringLiteral("endpointField"))->setText(endpoint);
    rig.field(QStringLiteral("sharedKeyField"))->setText(key);
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QCOMPARE(rig.settings.n8nEndpoint(), endpoint);
    QCOMPARE(rig.keychain.item(KeychainItem::n8nSharedKey).value_or(QStringLiteral("<none>")), storedKey);
    QVERIFY(rig.savedShown());
    QVERIFY(rig.result()->message().isEmpty());
    // The confirmation hides itself after its duration; the wait allows that plus the suite's hang
    // margin before failing.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.savedShown(), SavedConfirmation::durationMs + testsupport::hangMs);
}

// A non-empty key makes Save write the secret and an empty one makes it delete it, so the two rows
// reach the two failing store calls; the 4 in each message is the code the store is told to fail
// with.
void N8NSettingsTabTest::refusedKeyStopsTheSave_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("write refused") << "key-new"
                                   << "Failed to save to Keychain: 4";
    QTest::newRow("removal refused") << ""
                                     << "Failed to delete from Keychain: 4";
}

void N8NSettingsTabTest::refusedKeyStopsTheSave() {
    QFETCH(QString, key);
    QFETCH(QString, message);
    Rig rig;
    rig.keychain.putItem(KeychainItem::n8nSharedKey, onHeap(u"key-old"));
    rig.load();
    rig.field(QStringLiteral("endpointField"))
        ->setText(QStringLiteral("https://n8n.example.com/webhook/new"));
    rig.field(QStringLiteral("sharedKeyField"))->setText(key);
    // Both failures are armed so whichever store call the row reaches fails with code 4. After the
    // save the stored key is still key-old and the settings have no n8nEndpoint, so a refused key
    // keeps the address out as well.
    rig.keychain.failNextSet(4);
    rig.keychain.failNextDelete(4);
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QCOMPARE(rig.result()->message(), message);
    QVERIFY(!rig.result()->isSuccess());
    QVERIFY(!rig.settings.contains(QStringLiteral("n8nEndpoint")));
    QCOMPARE(rig.keychain.item(KeychainItem::n8nSharedKey).value_or(QStringLiteral("<none>")),
             QString(QStringLiteral("key-old")));
    QVERIFY(!rig.savedShown());
    QVERIFY(rig.button(QStringLiteral("saveButton"))->isEnabled());
}

// Success depends only on the row: any 200 with a subject and a link passes, with or without a
// body, while an error status adds the server's text to "n8n webhook error (HTTP n)". The last two
// rows set up a capture with no subject or no link.
void N8NSettingsTabTest::testOutcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasSubject");
    QTest::addColumn<bool>("hasLink");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    const QString passed = QStringLiteral("Test successful! Check n8n logs.");
    // A body naming a task and an empty 200 body show the same message, so the tab does not need a
    // task URL to call the test successful.
    QTest::newRow("task created") << 200 << j("{'success':true,'taskUrl':'https://app.clickup.com/t/1'}")
                                  << true << true << true << passed;
    QTest::newRow("no task named") << 200 << QByteArray() << true << true << true << passed;
    QTest::newRow("not found") << 404 << QByteArray() << true << true << false
                               << "n8n webhook error (HTTP 404)";
    // n8n's header authentication answers a wrong key in plain text; the user reads it.
    QTest::newRow("wrong shared key")
        << 403 << QByteArray("Authorization data is wrong!") << true << true << false
        << "n8n webhook error (HTTP 403): Authorization data is wrong! Check the shared key in the n8n "
           "settings.";
    // n8n's answer for the production URL of a workflow that is not active: its hint says so.
    QTest::newRow("inactive workflow")
        << 404
        << j("{'code':404,'message':'The requested webhook \\\"settings-test\\\" is not registered.',"
             "'hint':'The workflow must be active for a production URL to run successfully.'}")
        << true << true << false
        << "n8n webhook error (HTTP 404): The requested webhook \"settings-test\" is not registered. The "
           "workflow must be active for a production URL to run successfully.";
    QTest::newRow("no e-mail open") << 200 << QByteArray() << false << true << false
                                    << "Open an email in your mail client first, then test again.";
    QTest::newRow("no link")
        << 200 << QByteArray() << true << false << false
        << "Could not get email link. Copy the email's link (http or https), then test again.";
}

// The server answers HEAD with 200 and POST with the row's status and body; the address is typed
// against a plain-http server, so no certificate problem can come up and no trust offer is
// expected.
void N8NSettingsTabTest::testOutcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, hasSubject);
    QFETCH(bool, hasLink);
    QFETCH(bool, success);
    QFETCH(QString, message);
    FakeHttpServer server;
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route("POST", hookPath, FakeHttpServer::Response::json(body, status));
    Rig rig;
    if (!hasSubject) {
        rig.capture.subject.reset();
    }
    if (!hasLink) {
        rig.capture.link.reset();
    }
    rig.load();
    // Typed and not saved: the test writes the address and forwards to it.
    rig.field(QStringLiteral("endpointField"))->setText(Rig::endpoint(server));
    // press waits for the named finished signal, so the checks below run after the test has ended.
    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    QCOMPARE(rig.settings.n8nEndpoint(), Rig::endpoint(server));
    QCOMPARE(rig.result()->message(), message);
    QCOMPARE(rig.result()->isSuccess(), success);
    QVERIFY(!rig.trustOffered());
    QVERIFY(rig.button(QStringLiteral("testButton"))->isEnabled());
    QVERIFY(!rig.savedShown());

    // Save clears a shown result.
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QVERIFY(rig.result()->message().isEmpty());
}

// The header column is the X-Webhook-Key value the server must receive, which is also what the
// secret store must hold once the test ends.
void N8NSettingsTabTest::testSendsTheTypedKey_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("a typed key, trimmed") << " key-typed " << QByteArray("key-typed");
    // Only Save removes a key: a Test with the field emptied keeps and sends the stored one.
    QTest::newRow("a cleared field keeps the stored key") << "" << QByteArray("key-stored");
}

// With key-stored already stored, the typed row sends " key-typed " trimmed to "key-typed" and
// leaves that in the store; the cleared row leaves the field empty, and key-stored is both sent
// and kept.
void N8NSettingsTabTest::testSendsTheTypedKey() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, header);
    FakeHttpServer server;
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route("POST", hookPath, FakeHttpServer::Response::empty(200));
    Rig rig;
    rig.settings.setN8nEndpoint(Rig::endpoint(server));
    rig.keychain.putItem(KeychainItem::n8nSharedKey, onHeap(u"key-stored"));
    rig.load();
    rig.field(QStringLiteral("sharedKeyField"))->setText(typed);
    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    const QList<FakeHttpServer::Request> posts = server.requests("POST", hookPath);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().header("X-Webhook-Key"), header);
    QVERIFY(rig.result()->isSuccess());
    // The expected value is the header turned back into text, so one column checks what was sent
    // and what was stored.
    QCOMPARE(rig.keychain.item(KeychainItem::n8nSharedKey), std::optional(QString::fromLatin1(header)));
}

// The server presents a self-signed certificate, so the first test fails at the TLS step: the POST
// count stays 0, meaning the handler was never reached, and the tab offers to trust the
// certificate.
void N8NSettingsTabTest::trustTheCertificateAfterAFailedTest() {
    const QSslCertificate certificate(forwardingFixture(QStringLiteral("self-signed.pem")), QSsl::Pem);
    const QSslKey key(forwardingFixture(QStringLiteral("self-signed.key")), QSsl::Rsa, QSsl::Pem);
    QVERIFY(!certificate.isNull());
    // Lower-case hex without separators is the form offeredCertificate() returns and the settings
    // pin; for digest bytes ab and cd this gives "abcd".
    const QString sha256 = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
    FakeHttpServer server(certificate, key);
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route(
        "POST", hookPath,
        FakeHttpServer::Response::json(j("{'success':true,'taskUrl':'https://app.clickup.com/t/tls'}")));
    Rig rig;
    rig.load();
    rig.field(QStringLiteral("endpointField"))->setText(Rig::endpoint(server));
    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    QVERIFY(!rig.result()->isSuccess());
    QVERIFY2(
        rig.result()->message().startsWith(QStringLiteral("The n8n server's certificate was not accepted: ")),
        qPrintable(rig.result()->message()));
    QVERIFY(rig.trustOffered());
    // At the settings window's width the two-line message shows whole.
    rig.tab->resize(SettingsWindow::side, SettingsWindow::side);
    rig.tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.tab.get()));
    const auto* text = rig.result()->findChild<QLabel*>(QStringLiteral("resultText"));
    QVERIFY(text->heightForWidth(text->width()) > QFontMetrics(text->font()).lineSpacing());
    QVERIFY2(
        text->heightForWidth(text->width()) <= text->height(),
        qPrintable(QStringLiteral("%1 > %2").arg(text->heightForWidth(text->width())).arg(text->height())));
    rig.tab->hide();
    // Only the clipboard is read for the link, and the tab says so.
    QStringList captions;
    // Collects every label's text so the caption check below does not depend on which label holds
    // it.
    for (const QLabel* label : rig.tab->findChildren<QLabel*>()) {
        captions.append(label->text());
    }
    QVERIFY(captions.contains(QStringLiteral("2. Takes the email's link from the clipboard")));
    QCOMPARE(rig.tab->offeredCertificate(), sha256);
    const QString fingerprint = rig.tab->findChild<QLabel*>(QStringLiteral("certificateFingerprint"))->text();
    // The fingerprint label uses the upper-case, colon-separated form of the same digest: bytes ab
    // and cd read "SHA-256 AB:CD", while offeredCertificate keeps "abcd".
    QCOMPARE(fingerprint,
             QStringLiteral("SHA-256 ") +
                 QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    QCOMPARE(server.requests("POST", hookPath).size(), 0);

    // Save keeps the offer (and the address it was made for); so does the address with blanks around.
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QVERIFY(rig.savedShown());
    QVERIFY(rig.trustOffered());
    QCOMPARE(rig.tab->offeredCertificate(), sha256);
    rig.field(QStringLiteral("endpointField"))->setText(QStringLiteral(" ") + Rig::endpoint(server));
    QVERIFY(rig.trustOffered());

    // Trusting pins the lower-case digest in the settings and hides the row; the next test then
    // reaches the handler once and succeeds.
    rig.button(QStringLiteral("trustCertificateButton"))->click();
    QCOMPARE(rig.settings.n8nPinnedCertificateSha256(), sha256);
    QVERIFY(!rig.trustOffered());

    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    QCOMPARE(rig.result()->message(), QStringLiteral("Test successful! Check n8n logs."));
    QCOMPARE(server.requests("POST", hookPath).size(), 1);
}

// The offer belongs to the address tested: another address withdraws it, unsaved or saved.
void N8NSettingsTabTest::anotherAddressWithdrawsTheTrustOffer() {
    // Only POST is routed here: the test fails on the certificate before the server's routes
    // matter.
    const QSslCertificate certificate(forwardingFixture(QStringLiteral("self-signed.pem")), QSsl::Pem);
    const QSslKey key(forwardingFixture(QStringLiteral("self-signed.key")), QSsl::Rsa, QSsl::Pem);
    FakeHttpServer server(certificate, key);
    server.route("POST", hookPath, FakeHttpServer::Response::empty(200));
    Rig rig;
    rig.load();
    rig.field(QStringLiteral("endpointField"))->setText(Rig::endpoint(server));
    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    QVERIFY(rig.trustOffered());
    // Any other address clears both the row and offeredCertificate, so a later trust cannot pin a
    // certificate for an address it was not seen on.
    rig.field(QStringLiteral("endpointField"))->setText(onHeap(u"https://n8n.example.com/webhook/other"));
    QVERIFY(!rig.trustOffered());
    QVERIFY(rig.tab->offeredCertificate().isEmpty());
    // Back to the tested address: the offer does not come back before a test.
    rig.field(QStringLiteral("endpointField"))->setText(Rig::endpoint(server));
    QVERIFY(!rig.trustOffered());
    // Saving the same address neither restores the offer nor pins anything, so the pin stays empty
    // until the user presses trust.
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QVERIFY(!rig.trustOffered());
    QVERIFY(rig.settings.n8nPinnedCertificateSha256().isEmpty());
}

// n8n's own answers for a webhook it has not registered, shown whole in the settings window at its
// opening size (500 x 500 with this one page): its message and its hint of a few sentences, for the
// production URL of an inactive workflow and for a test URL not listening. Nothing cut, elided or
// out of place.
void N8NSettingsTabTest::n8nAnswersShowWhole_data() {
    // Each row is one of n8n's hints for an unregistered webhook; the hints run to several
    // sentences, so the result line has to wrap across many lines.
    QTest::addColumn<QString>("hint");
    QTest::newRow("production URL, inactive workflow")
        << QStringLiteral("The workflow must be active for a production URL to run successfully. You can "
                          "activate the workflow using the toggle in the top-right of the editor. Note that "
                          "unlike test URL calls, production URL calls aren't shown on the canvas (only in "
                          "the executions list)");
    QTest::newRow("test URL, not listening")
        << QStringLiteral("Click the 'Execute workflow' button on the canvas, then try again. (In test mode, "
                          "the webhook only works for one call after you click this button)");
}

// The answer is built with QJsonObject so the quotes in the message and hint are escaped
// correctly, then sent compact with status 404.
void N8NSettingsTabTest::n8nAnswersShowWhole() {
    QFETCH(QString, hint);
    const QString notRegistered =
        QStringLiteral("The requested webhook \"POST settings-test\" is not registered.");
    QJsonObject answer{{QStringLiteral("code"), 404},
                       {QStringLiteral("message"), notRegistered},
                       {QStringLiteral("hint"), hint}};
    FakeHttpServer server;
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route("POST", hookPath,
                 FakeHttpServer::Response::json(QJsonDocument(answer).toJson(QJsonDocument::Compact), 404));
    Rig rig;
    const std::shared_ptr<SettingsWindow> window = rig.showInWindow();
    QVERIFY(!QTest::currentTestFailed());
    rig.load();
    rig.field(QStringLiteral("endpointField"))->setText(Rig::endpoint(server));
    rig.press(QStringLiteral("testButton"), &N8NSettingsTab::testFinished);
    // The expected line is the prefix, n8n's message, one space and the hint, e.g. "n8n webhook
    // error (HTTP 404): The requested webhook "POST settings-test" is not registered. Click the
    // 'Execute workflow'…".
    const QString message = QStringLiteral("n8n webhook error (HTTP 404): ") + notRegistered + u' ' + hint;
    QCOMPARE(rig.result()->message(), message);
    QVERIFY(!rig.result()->isSuccess());
    // resultNotWhole lists what is cut, elided or misplaced in the window; an empty list means the
    // message shows whole.
    QCOMPARE(rig.resultNotWhole(*window, message), QStringList());
}

// The settings file cannot be written (a link to /dev/null in its place): Save keeps the address for the
// session alone and says so where "Saved" stands, not in green, whole in the settings window at its
// opening size, while the red line above the tabs says why. Once the file takes the address, "Saved".
void N8NSettingsTabTest::aSaveKeptForTheSessionAloneSaysSo() {
    // With the settings file replaced by a link to the null device, the save keeps the address in
    // the session's settings, and the result line stays empty: keptForTheSessionNotSaid checks
    // what the confirmation and the window show instead.
    Rig rig;
    rig.settings.linkToNullDevice();
    const std::shared_ptr<SettingsWindow> window = rig.showInWindow(&rig.settings);
    QVERIFY(!QTest::currentTestFailed());
    rig.load();
    const QString kept = onHeap(u"https://n8n.example.com/webhook/kept");
    rig.field(QStringLiteral("endpointField"))->setText(kept);
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    QCOMPARE(rig.settings.n8nEndpoint(), kept);
    QVERIFY(rig.result()->message().isEmpty());
    const QStringList keptFaults = keptForTheSessionNotSaid(*window, *rig.confirmation(), rig.settings);
    QVERIFY2(keptFaults.isEmpty(), qPrintable(keptFaults.join(u'\n')));

    // Removing the link leaves no settings file in place, so the next Save can create a real one;
    // saveFailure being empty afterwards confirms the write went through.
    QVERIFY(QFile::remove(rig.settings.fileName()));
    const QString saved = onHeap(u"https://n8n.example.com/webhook/saved");
    rig.field(QStringLiteral("endpointField"))->setText(saved);
    rig.press(QStringLiteral("saveButton"), &N8NSettingsTab::saveFinished);
    // The confirmation must now read the plain saved text in full and the window must show no file
    // failure line; fileFailureShown returns an empty string when none is shown.
    QCOMPARE(rig.settings.saveFailure(), std::nullopt);
    const QStringList savedFaults =
        confirmationNotWhole(*window, *rig.confirmation(), SavedConfirmation::savedText);
    QVERIFY2(savedFaults.isEmpty(), qPrintable(savedFaults.join(u'\n')));
    QVERIFY(rig.confirmation()->isSaved());
    QCOMPARE(fileFailureShown(*window), QString());
}

PENDLOW_TEST_MAIN(N8NSettingsTabTest)
#include "tst_N8NSettingsTab.moc"
