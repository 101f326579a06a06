/*
 * Ties one secret-store item to a line edit and drives a page's Save and optional Test buttons
 * through the Actions it is given. store() chooses to write, remove or do nothing from the trimmed
 * field. save() and test() both ask the storeSecret action first, and only after it succeeds
 * commit the page's other fields, which readOtherFields captured at click time. Save then flashes
 * the confirmation, while Test runs the check action. m_isSaving and m_isTesting keep each button
 * disabled until its run ends. save() uses the confirmation without a null check, so setActions
 * must receive one.
 */
#include "ui/settings/SecretForm.h"

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "platform/secrets/SecretStore.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretWrite.h"
#include "ui/settings/SettingsResultLabel.h"

#include <QLineEdit>
#include <QPushButton>

SecretForm::SecretForm(SecretStore& keychain, QString item, QLineEdit* field, SettingsResultLabel* result,
                       QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_item(std::move(item))
    , m_field(field)
    , m_result(result) {}

QString SecretForm::secret() const {
    return m_field->text().trimmed();
}

namespace {

// An already finished task with no failure, so store() returns a task on every path.
QCoro::Task<std::optional<QString>> nothingToWrite() {
    co_return std::nullopt;
}

} // namespace

// E.g. "  abc " writes "abc"; an empty field removes the item with removesSecret and leaves it
// untouched with keepsSecret.
QCoro::Task<std::optional<QString>> SecretForm::store(WhenEmpty whenEmpty) const {
    const QString value = secret();
    if (!value.isEmpty()) {
        return SecretWrite::store(m_keychain, value, m_item);
    }
    if (whenEmpty == WhenEmpty::removesSecret) {
        return SecretWrite::remove(m_keychain, m_item);
    }
    return nothingToWrite();
}

void SecretForm::saveSecret(std::function<void()> stored, std::function<void()> refused,
                            std::function<void(const QString&)> failed) {
    m_result->clear();
    // The trimmed value is taken before the write, so after success the field shows exactly what
    // was stored.
    const QString value = secret();
    m_keychain.allowUnlockPrompt();
    whenDone(
        store(WhenEmpty::keepsSecret), this,
        [this, value, stored = std::move(stored),
         refused = std::move(refused)](std::optional<QString> failure) {
            // On refusal the failure is shown before refused() runs, and stored() is not called.
            if (failure) {
                m_result->showFailure(*failure);
                refused();
                return;
            }
            if (!value.isEmpty()) {
                m_field->setText(value);
            }
            stored();
        },
        std::move(failed));
}

void SecretForm::setActions(Actions actions, QPushButton* save, SavedConfirmation* saved, QPushButton* test,
                            ProgressIndicator* progress) {
    m_actions = std::move(actions);
    m_saveButton = save;
    m_saved = saved;
    m_testButton = test;
    m_progress = progress;
    if (m_progress) {
        m_progress->hide();
    }
    connect(m_saveButton, &QPushButton::clicked, this, &SecretForm::save);
    if (m_testButton) {
        connect(m_testButton, &QPushButton::clicked, this, &SecretForm::test);
    }
    updateButtons();
}

// An empty canTest counts as always testable.
void SecretForm::updateButtons() {
    if (m_saveButton) {
        m_saveButton->setEnabled(!m_isSaving);
    }
    if (m_testButton) {
        m_testButton->setEnabled(!m_isTesting && (!m_actions.canTest || m_actions.canTest()));
    }
}

void SecretForm::save() {
    m_isSaving = true;
    if (m_actions.clearOutcome) {
        m_actions.clearOutcome(false);
    }
    m_saved->dismiss();
    updateButtons();
    // The other fields are read at click time but written only after the secret is stored, so a
    // refused secret leaves them all unwritten.
    std::function<void()> storeOtherFields =
        m_actions.readOtherFields ? m_actions.readOtherFields() : nullptr;
    whenDone(
        m_actions.storeSecret(false), this,
        [this, storeOtherFields](std::optional<QString> failure) {
            if (failure) {
                m_result->showFailure(*failure);
            } else {
                if (storeOtherFields) {
                    storeOtherFields();
                }
                m_saved->flash();
            }
            m_isSaving = false;
            updateButtons();
            Q_EMIT saveFinished();
        },
        loggedAs(m_actions.saveFailureLog, Log::Category::ui));
}

void SecretForm::test() {
    m_isTesting = true;
    m_result->clear();
    if (m_actions.clearOutcome) {
        m_actions.clearOutcome(true);
    }
    if (m_progress) {
        m_progress->show();
    }
    updateButtons();
    std::function<void()> storeOtherFields =
        m_actions.readOtherFields ? m_actions.readOtherFields() : nullptr;
    whenDone(
        m_actions.storeSecret(true), this,
        [this, storeOtherFields](std::optional<QString> failure) {
            if (failure) {
                m_result->showFailure(*failure);
                finishTest();
                return;
            }
            if (storeOtherFields) {
                storeOtherFields();
            }
            // The check starts only after every field is stored; checkFailureText, when given,
            // turns its exception into the result text, otherwise Error::describe does.
            whenDone(
                m_actions.check(), this,
                [this] {
                    m_result->showSuccess(m_actions.successText);
                    finishTest();
                },
                [this](std::exception_ptr error) {
                    m_result->showFailure(m_actions.checkFailureText ? m_actions.checkFailureText(error)
                                                                     : Error::describe(error));
                    finishTest();
                });
        },
        loggedAs(m_actions.testFailureLog, Log::Category::ui));
}

// The single exit for a refused secret, a passed check and a failed check alike.
void SecretForm::finishTest() {
    m_isTesting = false;
    if (m_progress) {
        m_progress->hide();
    }
    updateButtons();
    Q_EMIT testFinished();
}
