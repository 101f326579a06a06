/*
 * Edits the ClickUp API token, kept in the secret store through SecretForm, and the team id, kept
 * in SettingsStore. load() fills in the team id at once and the token when the asynchronous read
 * returns. save() hands the token to the form first, then stores the team id and calls the
 * caller's Actions to reload the configuration and refresh. m_isSaving and the disabled Save
 * button allow only one save at a time.
 */
#include "ui/settings/ClickUpSettingsTab.h"

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretForm.h"
#include "ui/settings/SettingsFormStyle.h"
#include "ui/settings/SettingsResultLabel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ClickUpSettingsTab::ClickUpSettingsTab(SecretStore& keychain, SettingsStore& settings, Actions actions,
                                       QWidget* parent)
    : SettingsPage(parent)
    , m_keychain(keychain)
    , m_settings(settings)
    , m_actions(std::move(actions))
    , m_tokenField(SettingsFormStyle::textField(QStringLiteral("apiTokenField"), true, this))
    , m_teamIdField(SettingsFormStyle::textField(QStringLiteral("teamIdField"), false, this))
    , m_saveButton(new QPushButton(QStringLiteral("Save"), this))
    , m_saved(new SavedConfirmation(settings, this))
    , m_result(new SettingsResultLabel(this))
    , m_form(new SecretForm(keychain, KeychainItem::clickUpAPIToken, m_tokenField, m_result, this)) {
    setObjectName(QStringLiteral("clickUpSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SettingsFormStyle::margin, SettingsFormStyle::margin,
                               SettingsFormStyle::margin, SettingsFormStyle::margin);
    QGroupBox* section = SettingsFormStyle::section(
        QStringLiteral("ClickUp API"),
        QStringLiteral("Get your API token from ClickUp Settings > Apps > API Token"), layout, this);
    QFormLayout* rows = SettingsFormStyle::formRows(section);
    rows->addRow(QStringLiteral("API Token"), m_tokenField);
    rows->addRow(QStringLiteral("Team ID"), m_teamIdField);

    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_result, 1);
    buttons->addStretch();
    buttons->addWidget(m_saved);
    buttons->addWidget(m_saveButton);
    rows->addRow(buttons);
    layout->addStretch();

    connect(m_saveButton, &QPushButton::clicked, this, &ClickUpSettingsTab::save);
}

void ClickUpSettingsTab::load() {
    // Each load takes a new generation; a token that arrives after a later load() has begun is
    // dropped, so an older read never overwrites a newer one.
    const quint64 generation = ++m_loadGeneration;
    // configuredTeamId is optional; without it the field is emptied.
    m_teamIdField->setText(m_actions.configuredTeamId ? m_actions.configuredTeamId() : QString());
    whenDone(
        m_keychain.getValue(KeychainItem::clickUpAPIToken), this,
        [this, generation](std::optional<QString> token) {
            if (generation != m_loadGeneration) {
                return;
            }
            // A missing token shows as an empty field, and loadFinished is emitted only after the
            // token is shown.
            m_tokenField->setText(token.value_or(QString()));
            emit loadFinished();
        },
        loggedAs(QStringLiteral("Loading the ClickUp settings failed"), Log::Category::ui));
}

void ClickUpSettingsTab::save() {
    // Ignores clicks while a save is running; setSaving(true) also disables the button.
    if (m_isSaving) {
        return;
    }
    setSaving(true);
    // Captures the team id now, so edits made while the token is being written do not change what
    // gets stored.
    const QString teamId = m_teamIdField->text();
    m_form->saveSecret(
        [this, teamId] {
            m_settings.setTeamId(teamId);
            reloadAndRefresh();
        },
        // Nothing else is written: the team id and the configuration stay as they were.
        [this] {
            setSaving(false);
            emit saveFinished();
        },
        saveFailed());
}

void ClickUpSettingsTab::reloadAndRefresh() {
    // Runs the configuration reload together with the refresh; the confirmation flashes and the
    // button is enabled again only in the callback that follows both.
    whenBothDone(
        m_actions.reloadConfiguration(), m_actions.refresh, this,
        [this] {
            m_saved->flash();
            setSaving(false);
            emit saveFinished();
        },
        saveFailed());
}

// The shared failure handler for save(), logging under the ui category.
std::function<void(const QString&)> ClickUpSettingsTab::saveFailed() {
    return loggedAs(QStringLiteral("Saving the ClickUp settings failed"), Log::Category::ui);
}

void ClickUpSettingsTab::setSaving(bool saving) {
    m_isSaving = saving;
    m_saveButton->setEnabled(!saving);
}
