/*
 * Configures the n8n webhook address, kept in SettingsStore, and its optional shared key, kept in
 * the secret store, on a SecretFormPage whose form drives saving and testing through the Actions
 * passed in the constructor. A test stores the key, forwards the open e-mail through
 * ForwardingClient and, on failure, turns the error into the result line. When the server's
 * certificate was rejected or changed, its SHA-256 is offered in a trust row. m_offeredCertificate
 * and the trust row's visibility change together through offerCertificate(); trusting pins the
 * offered hash in the settings and withdraws the offer.
 */
#include "ui/settings/N8NSettingsTab.h"

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/forwarding/EmailForwardingError.h"
#include "services/forwarding/ForwardingClient.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretForm.h"
#include "ui/settings/SettingsFormStyle.h"
#include "ui/settings/SettingsResultLabel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The result line's text for a failed test; a certificate that did not verify is put in `certificate`.
QString testFailureText(std::exception_ptr failure, QString& certificate) {
    // Rethrows the failure to inspect its type; anything that is not an EmailForwardingError falls
    // through the catch-all to the generic description.
    try {
        std::rethrow_exception(failure);
    } catch (const EmailForwardingError& error) {
        switch (error.kind()) {
        case EmailForwardingError::Kind::noEmailSelected:
            return QStringLiteral("Open an email in your mail client first, then test again.");
        case EmailForwardingError::Kind::failedToGetLink:
            return QStringLiteral(
                "Could not get email link. Copy the email's link (http or https), then test "
                "again.");
        // Both certificate kinds hand back the hash and then take the generic description as their
        // text, so the page can show the offer beside it.
        case EmailForwardingError::Kind::certificateRejected:
        case EmailForwardingError::Kind::certificateChanged:
            certificate = error.certificateSha256();
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return Error::describe(failure);
}

// The test's forward of the open e-mail; throws its failure.
QCoro::Task<> forwarded(ForwardingClient& forwarding) {
    // co_await lets the forward's exception leave this task and reach whoever awaits it.
    co_await forwarding.forwardCurrentEmail();
}

} // namespace

N8NSettingsTab::N8NSettingsTab(SecretStore& keychain, SettingsStore& settings, ForwardingClient& forwarding,
                               QWidget* parent)
    : SecretFormPage(QStringLiteral("n8nSettingsTab"), QStringLiteral("n8n"), QStringLiteral("insert-link"),
                     keychain, settings, parent)
    , m_forwarding(forwarding) {
    // The sections are built first because setUpForm and the connects below use the fields and
    // buttons they create.
    addSections({buildConfiguration(), buildHowItWorks()});

    setUpForm(KeychainItem::n8nSharedKey,
              SecretForm::Actions{
                  // Saving with the key field emptied removes the stored key; testing keeps it.
                  .storeSecret =
                      [this](bool forTest) {
                          return m_form->store(forTest ? SecretForm::WhenEmpty::keepsSecret
                                                       : SecretForm::WhenEmpty::removesSecret);
                      },
                  .readOtherFields = [this] { return endpointToStore(); },
                  .check = [this] { return forwarded(m_forwarding); },
                  .checkFailureText = [this](std::exception_ptr failure) { return testFailed(failure); },
                  .successText = QStringLiteral("Test successful! Check n8n logs."),
                  .canTest = [this] { return !m_endpointField->text().trimmed().isEmpty(); },
                  // A save keeps a certificate offered for trust: the offer stays until the
                  // certificate is trusted, the address changes or another test runs.
                  .clearOutcome =
                      [this](bool forTest) {
                          // Every save or test clears the previous result; only a test also
                          // withdraws the offered certificate and records the trimmed address it
                          // tests, which the textChanged handler compares against.
                          m_result->clear();
                          if (forTest) {
                              offerCertificate(QString());
                              m_testedEndpoint = m_endpointField->text().trimmed();
                          }
                      },
                  .saveFailureLog = QStringLiteral("Saving the n8n settings failed"),
                  .testFailureLog = QStringLiteral("Testing the n8n webhook failed"),
              },
              m_endpointField);
    connect(m_trustButton, &QPushButton::clicked, this, &N8NSettingsTab::trustOfferedCertificate);
    // The offered certificate is the tested address's: another address withdraws the offer.
    connect(m_endpointField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The trimmed text is compared, so adding spaces around the same address keeps the offer.
        if (!m_offeredCertificate.isEmpty() && text.trimmed() != m_testedEndpoint) {
            offerCertificate(QString());
        }
    });
}

QGroupBox* N8NSettingsTab::buildConfiguration() {
    auto* configuration = new QGroupBox(QStringLiteral("n8n Webhook Configuration"), this);
    auto* configurationLayout = new QVBoxLayout(configuration);
    auto* form = new QFormLayout;
    m_endpointField = new QLineEdit(configuration);
    m_endpointField->setObjectName(QStringLiteral("endpointField"));
    m_endpointField->setPlaceholderText(QStringLiteral("https://n8n.example.com/webhook/..."));
    form->addRow(QStringLiteral("Webhook Endpoint URL"), m_endpointField);
    makeKeyField(QStringLiteral("sharedKeyField"), configuration);
    form->addRow(QStringLiteral("Shared Key (Optional)"), m_keyField);
    configurationLayout->addLayout(form);

    auto* row = new QHBoxLayout;
    // The result has a line of its own under the buttons and grows with its text: n8n's answers for
    // an unregistered webhook carry a hint of a few sentences, read to their end.
    makeControls(configuration);
    row->addStretch(1);
    row->addWidget(m_saved);
    row->addWidget(m_testButton);
    row->addWidget(m_saveButton);
    configurationLayout->addLayout(row);
    configurationLayout->addWidget(m_result);
    // The trust row sits under the result line.
    buildTrustRow(configuration, configurationLayout);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(SettingsFormStyle::caption(
        QStringLiteral("Configure your n8n webhook endpoint to forward emails to ClickUp."), configuration));
    footer->addWidget(SettingsFormStyle::caption(
        QStringLiteral("The shared key is sent in the X-Webhook-Key header for authentication."),
        configuration));
    configurationLayout->addLayout(footer);
    return configuration;
}

void N8NSettingsTab::buildTrustRow(QWidget* configuration, QVBoxLayout* configurationLayout) {
    m_trustRow = new QWidget(configuration);
    m_trustRow->setObjectName(QStringLiteral("trustRow"));
    auto* trustLayout = new QHBoxLayout(m_trustRow);
    trustLayout->setContentsMargins(0, 0, 0, 0);
    m_fingerprint = new QLabel(m_trustRow);
    m_fingerprint->setObjectName(QStringLiteral("certificateFingerprint"));
    m_fingerprint->setFont(PopoverStyle::monospacedFont(SettingsFormStyle::captionSize));
    m_fingerprint->setWordWrap(true);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_trustButton = new QPushButton(QStringLiteral("Trust this certificate"), m_trustRow);
    m_trustButton->setObjectName(QStringLiteral("trustCertificateButton"));
    trustLayout->addWidget(m_fingerprint, 1);
    trustLayout->addWidget(m_trustButton, 0, Qt::AlignTop);
    // Stays hidden until offerCertificate() receives a non-empty hash.
    m_trustRow->hide();
    configurationLayout->addWidget(m_trustRow);
}

QGroupBox* N8NSettingsTab::buildHowItWorks() {
    auto* how = new QGroupBox(QStringLiteral("How It Works"), this);
    auto* howLayout = new QVBoxLayout(how);
    howLayout->setSpacing(8);
    howLayout->addWidget(SettingsFormStyle::caption(
        QStringLiteral("The Email → ClickUp button will appear in the menu bar when n8n is configured."),
        how));
    howLayout->addWidget(SettingsFormStyle::caption(QStringLiteral("When clicked, it:"), how));
    auto* steps = new QVBoxLayout;
    steps->setSpacing(4);
    steps->setContentsMargins(8, 0, 0, 0);
    for (const QString& step : {QStringLiteral("1. Gets email subject from your mail client's window"),
                                QStringLiteral("2. Takes the email's link from the clipboard"),
                                QStringLiteral("3. Sends both to your n8n webhook"),
                                QStringLiteral("4. n8n can parse the link and create a ClickUp task")}) {
        steps->addWidget(SettingsFormStyle::caption(step, how));
    }
    howLayout->addLayout(steps);
    return how;
}

// Groups the hex digest into upper-case pairs joined by colons: "ab12cd" gives "AB:12:CD". An odd
// final character is dropped, because the loop needs two characters left.
QString N8NSettingsTab::fingerprintText(const QString& sha256) {
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < sha256.size(); i += 2) {
        pairs.append(sha256.mid(i, 2).toUpper());
    }
    return pairs.join(u':');
}

void N8NSettingsTab::load() {
    // The address is shown at once; the key follows when the secret store answers, and loaded is
    // emitted only then.
    m_endpointField->setText(m_settings.n8nEndpoint());
    whenDone(
        m_keychain.getValue(KeychainItem::n8nSharedKey), this,
        [this](std::optional<QString> key) {
            m_keyField->setText(key.value_or(QString()));
            Q_EMIT loaded();
        },
        loggedAs(QStringLiteral("Loading the n8n settings failed"), Log::Category::ui));
}

std::function<void()> N8NSettingsTab::endpointToStore() const {
    // Captures the trimmed address by value now and the store by reference; the returned function
    // writes that address whenever the form runs it, so later edits to the field do not change
    // what is saved.
    return [&settings = m_settings, endpoint = m_endpointField->text().trimmed()] {
        settings.setN8nEndpoint(endpoint);
    };
}

QString N8NSettingsTab::testFailed(std::exception_ptr failure) {
    QString certificate;
    // offerCertificate() is called for every failed test, so a failure without a certificate hides
    // any earlier offer.
    QString text = testFailureText(failure, certificate);
    offerCertificate(certificate);
    return text;
}

void N8NSettingsTab::offerCertificate(const QString& sha256) {
    m_offeredCertificate = sha256;
    if (sha256.isEmpty()) {
        m_trustRow->hide();
        m_fingerprint->clear();
        return;
    }
    m_fingerprint->setText(QStringLiteral("SHA-256 ") + fingerprintText(sha256));
    m_trustRow->show();
}

void N8NSettingsTab::trustOfferedCertificate() {
    // There is nothing to trust once the offer has been withdrawn.
    if (m_offeredCertificate.isEmpty()) {
        return;
    }
    // Pins the offered hash; the success text asks the user to test again rather than running a
    // test itself.
    m_settings.setN8nPinnedCertificateSha256(m_offeredCertificate);
    Log::notice(QStringLiteral("The n8n server's certificate is trusted from now on: SHA-256 ") +
                    m_offeredCertificate,
                Log::Category::api);
    offerCertificate(QString());
    m_result->showSuccess(QStringLiteral("Certificate trusted. Press Test to try again."));
}
