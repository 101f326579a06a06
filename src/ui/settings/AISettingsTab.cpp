/*
 * Builds the AI settings page on the shared secret-form base: one group with the API key field, a
 * model picker, the test and save controls and a result line, and one group of plain description.
 * The constructor builds both groups first, then hands setUpForm the key field, the progress
 * indicator and the actions for storing the key, writing the model, testing the connection and
 * allowing a test. load reads the stored key asynchronously, and showStored fills both fields and
 * emits loaded.
 */
#include "ui/settings/AISettingsTab.h"

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/openai/AISummaryClient.h"
#include "services/openai/OpenAIModel.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretForm.h"
#include "ui/settings/SettingsFormStyle.h"
#include "ui/settings/SettingsResultLabel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AISettingsTab::AISettingsTab(SecretStore& keychain, SettingsStore& settings, AISummaryClient& openAI,
                             QWidget* parent)
    : SecretFormPage(QStringLiteral("aiSettingsTab"), QStringLiteral("AI"), QStringLiteral("sparkles"),
                     keychain, settings, parent)
    , m_openAI(openAI) {
    // The sections are built first because buildConfiguration creates the key field and the
    // progress indicator that setUpForm is given.
    addSections({buildConfiguration(), buildAbout()});

    setUpForm(KeychainItem::openAIAPIToken,
              SecretForm::Actions{
                  .storeSecret = [this](bool) { return m_form->store(SecretForm::WhenEmpty::keepsSecret); },
                  .readOtherFields = [this] { return modelToStore(); },
                  .check = [this] { return m_openAI.testConnection(); },
                  .successText = QStringLiteral("Connection successful!"),
                  .canTest = [this] { return !m_form->secret().isEmpty(); },
                  .saveFailureLog = QStringLiteral("Saving the AI settings failed"),
                  .testFailureLog = QStringLiteral("Testing the OpenAI connection failed"),
              },
              m_keyField, m_progress);
}

QGroupBox* AISettingsTab::buildConfiguration() {
    auto* configuration = new QGroupBox(QStringLiteral("OpenAI Configuration"), this);
    auto* configurationLayout = new QVBoxLayout(configuration);
    auto* form = new QFormLayout;
    makeKeyField(QStringLiteral("openAIKeyField"), configuration);
    m_keyField->setPlaceholderText(QStringLiteral("sk-..."));
    form->addRow(QStringLiteral("OpenAI API Key"), m_keyField);
    m_modelPicker = new QComboBox(configuration);
    m_modelPicker->setObjectName(QStringLiteral("modelPicker"));
    for (const OpenAIModel model : OpenAIModels::all()) {
        // Each item shows the name and description, and carries the raw value that modelToStore
        // writes.
        m_modelPicker->addItem(OpenAIModels::displayName(model) + QStringLiteral(" - ") +
                                   OpenAIModels::description(model),
                               OpenAIModels::rawValue(model));
    }
    // gpt4oMini is the pick until load finds a stored model.
    m_modelPicker->setCurrentIndex(int(OpenAIModels::all().indexOf(OpenAIModel::gpt4oMini)));
    form->addRow(QStringLiteral("Model"), m_modelPicker);
    configurationLayout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_progress = new ProgressIndicator(PopoverStyle::pixelSize(13), configuration);
    m_progress->setObjectName(QStringLiteral("testProgress"));
    m_progress->hide();
    // The result has a line of its own under the buttons: it grows with the message, so a server's
    // longest (a bounded line of its words) shows to its end.
    makeControls(configuration);
    // Left to right after the stretch: progress, Test, the saved notice, Save.
    buttons->addWidget(m_progress);
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_saved);
    buttons->addWidget(m_saveButton);
    configurationLayout->addLayout(buttons);
    configurationLayout->addWidget(m_result);
    auto* footer = new QVBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(SettingsFormStyle::caption(QStringLiteral("Get your API key from platform.openai.com"),
                                                 configuration));
    footer->addWidget(SettingsFormStyle::caption(
        QStringLiteral("AI summaries use your API quota and may incur costs."), configuration));
    configurationLayout->addLayout(footer);
    return configuration;
}

QGroupBox* AISettingsTab::buildAbout() {
    auto* about = new QGroupBox(QStringLiteral("About AI Summaries"), this);
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->setSpacing(8);
    aboutLayout->addWidget(SettingsFormStyle::caption(
        QStringLiteral("The AI summary feature transforms your daily activity data into a narrative summary "
                       "describing your work patterns, focus areas, and accomplishments."),
        about));
    aboutLayout->addWidget(SettingsFormStyle::caption(
        QStringLiteral(
            "To use: Open the Export view from your daily report and click \"Generate AI Summary\"."),
        about));
    return about;
}

void AISettingsTab::load() {
    // getValue completes later; the result goes to showStored, and a failure is logged under the
    // given text.
    whenDone(
        m_keychain.getValue(KeychainItem::openAIAPIToken), this,
        [this](std::optional<QString> key) { showStored(key); },
        loggedAs(QStringLiteral("Loading the AI settings failed"), Log::Category::ui));
}

void AISettingsTab::showStored(const std::optional<QString>& key) {
    // A missing key clears the field.
    m_keyField->setText(key.value_or(QString()));
    const std::optional<OpenAIModel> model = OpenAIModels::fromRawValue(m_settings.openAIModel());
    // A stored value that is none of the offered models leaves the current pick unchanged.
    if (model) {
        m_modelPicker->setCurrentIndex(int(OpenAIModels::all().indexOf(*model)));
    }
    Q_EMIT loaded();
}

std::function<void()> AISettingsTab::modelToStore() const {
    // The model is read when modelToStore is called, not when the returned function runs; the
    // settings store is captured by reference and must outlive the function.
    return [&settings = m_settings, model = m_modelPicker->currentData().toString()] {
        settings.setOpenAIModel(model);
    };
}
