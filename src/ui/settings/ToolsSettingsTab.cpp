/*
 * Builds the Timesheet settings page. The team section holds the tools address, the shared
 * web-service token and the user key, with Test and Save buttons; the personal section shows the
 * dashboard sign-in with Login or Logout. load fills the fields from the settings store and the
 * keychain, then asks the sign-in service whether anyone is signed in. Save stores the token
 * through the SecretForm, then the other fields, then reloads the configuration and the planning.
 * Flags for saving, testing and signing in stop each action from running twice and decide which
 * buttons are enabled. Every action ends by emitting its own finished signal.
 */
#include "ui/settings/ToolsSettingsTab.h"

#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/tools/AuthError.h"
#include "services/tools/ToolsLoginCoordinator.h"
#include "services/tools/ToolsSignIn.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretForm.h"
#include "ui/settings/SettingsFormStyle.h"
#include "ui/settings/SettingsGlyphs.h"
#include "ui/settings/SettingsResultLabel.h"
#include "ui/settings/ToolsConnectionCheck.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr Log::Category category = Log::Category::ui;
// Logical size of the sign-in glyphs, turned into pixels by PopoverStyle::pixelSize.
constexpr qreal glyphSize = 14;

// An open circle: no sign-in.
QLabel* ringLabel(int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    const qreal dpr = parent->devicePixelRatioF();
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's pen width scales with the size and never goes below 1.2; at size 14 it is 1.4.
    const qreal width = qMax(1.2, size * 0.1);
    painter.setPen(QPen(color, width));
    // The circle is inset by half the pen width so the stroke stays inside the pixmap; at size 14
    // it spans 0.7 to 13.3.
    painter.drawEllipse(QRectF(width / 2, width / 2, size - width, size - width));
    // Painting is ended before the label takes the pixmap.
    painter.end();
    label->setPixmap(pixmap);
    return label;
}

// Rethrows the failure to test its type. Only an AuthError of kind authenticationCancelled counts
// as a cancellation; any other exception is a real failure. The failure must not be empty, and its
// caller checks that first.
bool isCancellation(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError& error) {
        return error.kind() == AuthError::Kind::authenticationCancelled;
    } catch (...) {
        return false;
    }
}
} // namespace

ToolsSettingsTab::ToolsSettingsTab(SecretStore& keychain, SettingsStore& settings, ToolsSignIn& auth,
                                   Actions actions, QWidget* parent)
    : SettingsPage(parent)
    , m_keychain(keychain)
    , m_settings(settings)
    , m_auth(auth)
    , m_actions(std::move(actions))
    , m_loginCoordinator(new ToolsLoginCoordinator(auth, this))
    , m_urlField(SettingsFormStyle::textField(u"toolsUrlField"_s, false, this))
    , m_tokenField(SettingsFormStyle::textField(u"wsTokenField"_s, true, this))
    , m_userKeyField(SettingsFormStyle::textField(u"userKeyField"_s, false, this))
    , m_result(new SettingsResultLabel(this))
    , m_form(new SecretForm(keychain, KeychainItem::toolsWSToken, m_tokenField, m_result, this))
    , m_saved(new SavedConfirmation(settings, this))
    , m_testButton(new QPushButton(u"Test"_s, this))
    , m_saveButton(new QPushButton(u"Save"_s, this)) {
    setObjectName(u"toolsSettingsTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SettingsFormStyle::margin, SettingsFormStyle::margin,
                               SettingsFormStyle::margin, SettingsFormStyle::margin);
    // The personal section creates the Login and Logout buttons, so it must be built before the
    // connections below use them.
    buildTeamSection(layout);
    buildPersonalSection(layout);
    layout->addStretch();

    connect(m_testButton, &QPushButton::clicked, this, &ToolsSettingsTab::startTest);
    connect(m_saveButton, &QPushButton::clicked, this, &ToolsSettingsTab::save);
    connect(m_loginButton, &QPushButton::clicked, this, &ToolsSettingsTab::loginToDashboard);
    connect(m_logoutButton, &QPushButton::clicked, this, &ToolsSettingsTab::logout);
    // A change in any of the three fields can change whether Test or Login may run.
    for (QLineEdit* field : {m_urlField, m_tokenField, m_userKeyField}) {
        connect(field, &QLineEdit::textChanged, this, &ToolsSettingsTab::updateButtons);
    }
    // Sets the buttons and the personal rows from the starting state, before load fills anything
    // in.
    updateButtons();
    updateLoginSection();
}

ToolsSettingsTab::~ToolsSettingsTab() = default;

// The shared credentials, with Test and Save.
void ToolsSettingsTab::buildTeamSection(QVBoxLayout* layout) {
    QGroupBox* team = SettingsFormStyle::section(
        u"API Credentials (Team)"_s, u"WS Token is shared with your team. Get it from your Moodle admin."_s,
        layout, this);
    QFormLayout* rows = SettingsFormStyle::formRows(team);
    rows->addRow(u"Tools URL"_s, m_urlField);
    rows->addRow(u"WS Token"_s, m_tokenField);
    rows->addRow(u"User Key"_s, m_userKeyField);
    m_testButton->setObjectName(u"testButton"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    auto* buttons = new QHBoxLayout;
    // The result line gets the row's stretch factor, so it fills the free width to the left of the
    // confirmation and the buttons.
    buttons->addWidget(m_result, 1);
    buttons->addStretch();
    buttons->addWidget(m_saved);
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_saveButton);
    rows->addRow(buttons);
}

// The personal sign-in: who is signed in and Logout, or Login.
void ToolsSettingsTab::buildPersonalSection(QVBoxLayout* layout) {
    QGroupBox* personal = SettingsFormStyle::section(
        u"Dashboard Login (Personal)"_s,
        u"Login to access Dashboard without re-entering credentials. Persists across app restarts."_s, layout,
        this);
    // Both the logged-in and the logged-out row sit in this layout; updateLoginSection makes
    // exactly one of them visible.
    auto* personalRows = new QVBoxLayout(personal);
    buildLoggedInRow(personal);
    buildLoggedOutRow(personal);

    m_loginErrorLabel = new QLabel(personal);
    m_loginErrorLabel->setObjectName(u"loginErrorLabel"_s);
    m_loginErrorLabel->setFont(PopoverStyle::font(SettingsFormStyle::captionSize));
    m_loginErrorLabel->setWordWrap(true);
    // Plain text, so an error message from a server is shown literally and never read as rich
    // text.
    m_loginErrorLabel->setTextFormat(Qt::PlainText);
    PopoverStyle::setTextColor(m_loginErrorLabel, PopoverStyle::red(palette()));

    personalRows->addWidget(m_loggedInRow);
    personalRows->addWidget(m_loggedOutRow);
    personalRows->addWidget(m_loginErrorLabel);
}

void ToolsSettingsTab::buildLoggedInRow(QWidget* personal) {
    m_loggedInRow = new QWidget(personal);
    m_loggedInRow->setObjectName(u"loggedInRow"_s);
    auto* loggedIn = new QHBoxLayout(m_loggedInRow);
    loggedIn->setContentsMargins(0, 0, 0, 0);
    auto* check = new QLabel(m_loggedInRow);
    const int glyph = PopoverStyle::pixelSize(glyphSize);
    check->setPixmap(
        SettingsGlyphs::checkmarkDisc(glyph, PopoverStyle::green(palette()), devicePixelRatioF()));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    m_userLabel = new QLabel(m_loggedInRow);
    m_userLabel->setObjectName(u"dashboardUserLabel"_s);
    // The name comes from the sign-in service and is shown as plain text.
    m_userLabel->setTextFormat(Qt::PlainText);
    m_sessionLabel = SettingsFormStyle::caption(QString(), m_loggedInRow);
    m_sessionLabel->setObjectName(u"sessionExpiryLabel"_s);
    who->addWidget(m_userLabel);
    who->addWidget(m_sessionLabel);
    m_logoutButton = new QPushButton(u"Logout"_s, m_loggedInRow);
    m_logoutButton->setObjectName(u"logoutButton"_s);
    loggedIn->addWidget(check, 0, Qt::AlignTop);
    loggedIn->addLayout(who, 1);
    loggedIn->addWidget(m_logoutButton);
}

void ToolsSettingsTab::buildLoggedOutRow(QWidget* personal) {
    m_loggedOutRow = new QWidget(personal);
    m_loggedOutRow->setObjectName(u"loggedOutRow"_s);
    auto* loggedOut = new QHBoxLayout(m_loggedOutRow);
    loggedOut->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = PopoverStyle::secondaryText(palette());
    // The ring uses the secondary text colour, matching the "Not logged in" label next to it.
    loggedOut->addWidget(ringLabel(PopoverStyle::pixelSize(glyphSize), secondary, m_loggedOutRow));
    auto* notLoggedIn = new QLabel(u"Not logged in"_s, m_loggedOutRow);
    notLoggedIn->setObjectName(u"notLoggedInLabel"_s);
    PopoverStyle::setTextColor(notLoggedIn, secondary);
    loggedOut->addWidget(notLoggedIn);
    loggedOut->addStretch();
    // The spinner has the same size as the glyphs; updateLoginSection shows it only while a
    // sign-in runs.
    m_loginProgress = new ProgressIndicator(PopoverStyle::pixelSize(glyphSize), m_loggedOutRow);
    m_loginProgress->setObjectName(u"loginProgress"_s);
    m_loginButton = new QPushButton(u"Login to Dashboard"_s, m_loggedOutRow);
    m_loginButton->setObjectName(u"loginButton"_s);
    loggedOut->addWidget(m_loginProgress);
    loggedOut->addWidget(m_loginButton);
}

std::optional<QString> ToolsSettingsTab::sessionExpiryText(double expiry, const QDateTime& now) {
    // The settings store reads a hand-edited "inf", "nan" or a moment past the year 9999 as none.
    if (expiry <= 0) {
        return std::nullopt;
    }
    // The expiry is in seconds since the epoch, so the clock's milliseconds are divided by 1000
    // before subtracting.
    const double remaining = expiry - double(now.toMSecsSinceEpoch()) / 1000.0;
    if (remaining <= 0) {
        return u"Session expired (will refresh automatically)"_s;
    }
    // Minutes are rounded down. For example, 3725 seconds left gives 62 minutes, shown as "1h 2m",
    // while 3659 seconds gives 60 minutes, shown as "60 minutes" because the hour form starts at
    // 61.
    const qint64 minutes = qint64(remaining / 60);
    if (minutes >= 61) {
        return u"Session expires in %1h %2m"_s.arg(minutes / 60).arg(minutes % 60);
    }
    return u"Session expires in %1 minutes"_s.arg(minutes);
}

void ToolsSettingsTab::load() {
    // Every load takes a new generation number, so a keychain reply from an earlier load that
    // arrives late is dropped instead of overwriting the fields.
    const quint64 generation = ++m_loadGeneration;
    const QString storedUrl = m_settings.toolsUrl();
    const QString storedKey = m_settings.userKey();
    // Empty stored values show the default address and user key instead.
    m_urlField->setText(storedUrl.isEmpty() ? defaultToolsUrl : storedUrl);
    m_userKeyField->setText(storedKey.isEmpty() ? defaultUserKey : storedKey);
    const QString failure = u"Loading the Timesheet settings failed"_s;
    whenDone(
        m_keychain.getValue(KeychainItem::toolsWSToken), this,
        [this, generation, failure](std::optional<QString> token) {
            if (generation != m_loadGeneration) {
                return;
            }
            // A missing token leaves the field empty.
            m_tokenField->setText(token.value_or(QString()));
            // loadFinished is emitted from the end of the sign-in check, so it follows both the
            // token and the sign-in state.
            checkLoginStatus(failure, [this] { emit loadFinished(); });
        },
        loggedAs(failure, category));
}

void ToolsSettingsTab::checkLoginStatus(const QString& failure, std::function<void()> then) {
    whenDone(
        m_auth.isAuthenticated(), this,
        [this, then](bool authenticated) {
            // Not signed in: the user and the expiry are cleared, so a later sign-in cannot show
            // old values.
            if (!authenticated) {
                m_isDashboardLoggedIn = false;
                m_dashboardUser.reset();
                m_sessionExpiryDescription.reset();
                updateLoginSection();
                emit loginStatusChecked();
                if (then) {
                    then();
                }
                return;
            }
            // The signed-in row is shown at once, before the user's details arrive.
            m_isDashboardLoggedIn = true;
            updateLoginSection();
            whenDone(
                m_auth.fetchUserInfo(), this,
                [this, then](UserInfoResponse user) { showSignedInUser(user, then); },
                [this, then](const QString& failure) {
                    // The check still shows the sign-in (and a name found earlier).
                    Log::debug(u"Reading the signed-in user failed: "_s + failure, category);
                    showSignedInUser(std::nullopt, then);
                });
        },
        loggedAs(failure, category));
}

void ToolsSettingsTab::showSignedInUser(const std::optional<UserInfoResponse>& user,
                                        const std::function<void()>& then) {
    if (user) {
        m_dashboardUser = user->fullname;
        // The server's user key is used only when the field is empty, and it is then saved right
        // away; a key already in the field is left unchanged.
        if (user->userkey && !user->userkey->isEmpty() && m_userKeyField->text().isEmpty()) {
            m_userKeyField->setText(*user->userkey);
            m_settings.setUserKey(*user->userkey);
        }
    }
    // The expiry line is replaced only when there is text; when sessionExpiryText returns none,
    // the previous description stays.
    if (std::optional<QString> text = sessionExpiryText(m_settings.toolsTokenExpiry(), Clock::now())) {
        m_sessionExpiryDescription = std::move(text);
    }
    updateLoginSection();
    emit loginStatusChecked();
    if (then) {
        then();
    }
}

void ToolsSettingsTab::startTest() {
    // A second press while a test is running is ignored.
    if (m_isTestingConnection) {
        return;
    }
    m_isTestingConnection = true;
    m_result->clear();
    updateButtons();
    // Test uses the trimmed field text directly and writes nothing to the store or the keychain.
    QString url = m_urlField->text().trimmed();
    QString userKey = m_userKeyField->text().trimmed();
    QString token = m_tokenField->text().trimmed();
    whenDone(
        ToolsConnectionCheck::run(std::move(url), std::move(userKey), std::move(token)), this,
        [this](const PersonalPlanning& planning) {
            // For example, a planning with 3 tasks shows "Connected! Found 3 planning tasks".
            m_result->showSuccess(u"Connected! Found %1 planning tasks"_s.arg(int(planning.tasks.size())));
            finishTest();
        },
        [this](const QString& failure) {
            m_result->showFailure(failure);
            finishTest();
        });
}

void ToolsSettingsTab::finishTest() {
    // Runs on both outcomes, re-enabling Test before testFinished is emitted.
    m_isTestingConnection = false;
    updateButtons();
    emit testFinished();
}

void ToolsSettingsTab::save() {
    if (m_isSaving) {
        return;
    }
    setSaving(true);
    // The address is stored exactly as typed, without trimming. The user key is trimmed and then
    // written back into the field.
    const QString url = m_urlField->text();
    const QString userKey = m_userKeyField->text().trimmed();
    // The secret is stored first. Only when that succeeds does the first callback write the
    // address and the user key and start the reload; a refused secret ends the save through the
    // second callback.
    m_form->saveSecret(
        [this, url, userKey] {
            m_settings.setToolsUrl(url);
            m_settings.setUserKey(userKey);
            m_userKeyField->setText(userKey);
            reloadAndFetch();
        },
        // Nothing else is written: the address, the user key and the configuration stay.
        [this] {
            setSaving(false);
            emit saveFinished();
        },
        saveFailed());
}

void ToolsSettingsTab::reloadAndFetch() {
    // Runs the configuration reload together with the planning fetch. The confirmation flashes and
    // the save ends only on the success path; a failure goes to the logging handler.
    whenBothDone(
        m_actions.reloadConfiguration(), m_actions.fetchPlanning, this,
        [this] {
            m_saved->flash();
            setSaving(false);
            emit saveFinished();
        },
        saveFailed());
}

std::function<void(const QString&)> ToolsSettingsTab::saveFailed() {
    // One logging handler, shared by every failure path of a save.
    return loggedAs(u"Saving the Timesheet settings failed"_s, category);
}

void ToolsSettingsTab::loginToDashboard() {
    if (m_isLoggingIn) {
        return;
    }
    m_isLoggingIn = true;
    // A new attempt clears the last error, and the progress indicator shows before the sign-in
    // starts.
    m_loginError.reset();
    updateLoginSection();
    // The sign-in builds its addresses from the stored address.
    m_settings.setToolsUrl(m_urlField->text());
    // The handler can run after the page is destroyed, so it holds a guarded pointer and does
    // nothing once the page is gone.
    const QPointer<ToolsSettingsTab> self(this);
    ToolsLoginCoordinator::CompletionHandler handler = [self](std::exception_ptr failure) {
        if (self) {
            self->handleLoginResult(failure);
        }
    };
    m_loginCoordinator->setCompletionHandler(handler);
    // The login task is started without being awaited here; its outcome reaches the page through
    // the handler.
    runDetached(m_loginCoordinator->login(handler), u"The dashboard sign-in failed"_s, category);
}

void ToolsSettingsTab::handleLoginResult(std::exception_ptr failure) {
    m_isLoggingIn = false;
    if (failure) {
        // A cancelled sign-in stops the progress indicator but shows no error.
        if (!isCancellation(failure)) {
            m_loginError = Error::describe(failure);
        }
        updateLoginSection();
        emit loginFinished();
        return;
    }
    updateLoginSection();
    // On success the status is checked again so the row shows the user and the expiry;
    // loginFinished follows that check.
    checkLoginStatus(u"Checking the dashboard sign-in failed"_s, [this] { emit loginFinished(); });
}

void ToolsSettingsTab::logout() {
    // Logout is disabled while the request runs, and both outcomes enable it again through
    // showSignedOut.
    m_logoutButton->setEnabled(false);
    whenDone(
        m_auth.logout(), this, [this] { showSignedOut(); },
        [this](const QString& failure) {
            // The check below shows what is stored.
            Log::warning(u"Signing out of the dashboard failed: "_s + failure, category);
            showSignedOut();
        });
}

void ToolsSettingsTab::showSignedOut() {
    m_logoutButton->setEnabled(true);
    // Checks again with no follow-up, so the rows show whatever sign-in is still stored.
    checkLoginStatus(u"The dashboard sign-out failed"_s);
}

void ToolsSettingsTab::setSaving(bool saving) {
    m_isSaving = saving;
    updateButtons();
}

void ToolsSettingsTab::updateButtons() {
    m_saveButton->setEnabled(!m_isSaving);
    // Test needs both the token and the user key; Login needs an address.
    m_testButton->setEnabled(!m_isTestingConnection && !m_tokenField->text().isEmpty() &&
                             !m_userKeyField->text().isEmpty());
    m_loginButton->setEnabled(!m_isLoggingIn && !m_urlField->text().isEmpty());
}

void ToolsSettingsTab::updateLoginSection() {
    m_loggedInRow->setVisible(m_isDashboardLoggedIn);
    m_loggedOutRow->setVisible(!m_isDashboardLoggedIn);
    m_userLabel->setText(m_dashboardUser ? u"Logged in as "_s + *m_dashboardUser : u"Logged in"_s);
    m_sessionLabel->setText(m_sessionExpiryDescription.value_or(QString()));
    m_sessionLabel->setVisible(m_sessionExpiryDescription.has_value());
    m_loginProgress->setVisible(m_isLoggingIn);
    m_loginErrorLabel->setText(m_loginError.value_or(QString()));
    // The error shows only while signed out. m_loginError is kept until the next login attempt,
    // but a successful sign-in hides it.
    m_loginErrorLabel->setVisible(!m_isDashboardLoggedIn && m_loginError.has_value());
    updateButtons();
}
