/*
 * Answers the redaction questions with plain substring tests: a text is lowered once, then each
 * built-in and user keyword is lowered and searched for in it, and the first hit decides. Titles
 * are also redacted outright for catalogue password managers and for the user's list of
 * always-redacted application ids, which are checked before any keyword. The built-in lists are
 * function-local statics made on first use; the user's lists come from the settings store on each
 * call, so a changed setting counts from the next test.
 */
#include "services/usage/PrivacyRedaction.h"

#include "core/AppCatalogue.h"

#include "core/SettingsStore.h"

namespace {
// The text must already be lower case; each keyword is lowered here, so "Bank" in a user list
// still matches "mybank.example".
bool containsAny(const QString& lowerText, const QStringList& keywords) {
    for (const QString& keyword : keywords) {
        if (lowerText.contains(keyword.toLower())) {
            return true;
        }
    }
    return false;
}
} // namespace

PrivacyRedaction::PrivacyRedaction(const SettingsStore& settings)
    : m_settings(settings) {}

// Host prefixes and domains are matched as substrings of the whole address too, so "login." also
// hits a path such as "/login.html".
const QStringList& PrivacyRedaction::builtInURLKeywords() {
    static const QStringList keywords{
        // words
        QStringLiteral("bank"), QStringLiteral("healthcare"), QStringLiteral("medical"),
        QStringLiteral("pharmacy"), QStringLiteral("mychart"), QStringLiteral("patient"),
        QStringLiteral("oauth"), QStringLiteral("adult"), QStringLiteral("private"), QStringLiteral("secret"),
        // host prefixes
        QStringLiteral("login."), QStringLiteral("signin."), QStringLiteral("auth."), QStringLiteral("sso."),
        // banks
        QStringLiteral("chase.com"), QStringLiteral("wellsfargo.com"), QStringLiteral("bankofamerica.com"),
        QStringLiteral("citi.com"), QStringLiteral("ing.com"),
        // payment services
        QStringLiteral("paypal.com"), QStringLiteral("stripe.com"), QStringLiteral("wise.com"),
        // password managers
        QStringLiteral("1password.com"), QStringLiteral("lastpass.com"), QStringLiteral("bitwarden.com"),
        QStringLiteral("dashlane.com"),
        // account sign-in
        QStringLiteral("accounts.google.com")};
    return keywords;
}

// Applied to window titles and e-mail subjects; a keyword matches anywhere in the text, inside
// longer words included.
const QStringList& PrivacyRedaction::builtInTitleKeywords() {
    static const QStringList keywords{QStringLiteral("password"),
                                      QStringLiteral("passwd"),
                                      QStringLiteral("1password"),
                                      QStringLiteral("lastpass"),
                                      QStringLiteral("bitwarden"),
                                      QStringLiteral("dashlane"),
                                      QStringLiteral("keychain"),
                                      QStringLiteral("login"),
                                      QStringLiteral("sign in"),
                                      QStringLiteral("signin"),
                                      QStringLiteral("log in"),
                                      QStringLiteral("authenticate"),
                                      QStringLiteral("2fa"),
                                      QStringLiteral("two-factor"),
                                      QStringLiteral("otp"),
                                      QStringLiteral("verification code"),
                                      QStringLiteral("bank"),
                                      QStringLiteral("banking"),
                                      QStringLiteral("credit card"),
                                      QStringLiteral("debit card"),
                                      QStringLiteral("payment"),
                                      QStringLiteral("checkout"),
                                      QStringLiteral("invoice"),
                                      QStringLiteral("statement"),
                                      QStringLiteral("account balance"),
                                      QStringLiteral("medical"),
                                      QStringLiteral("health record"),
                                      QStringLiteral("prescription"),
                                      QStringLiteral("pharmacy"),
                                      QStringLiteral("private browsing"),
                                      QStringLiteral("incognito"),
                                      QStringLiteral("secret"),
                                      QStringLiteral("confidential"),
                                      QStringLiteral("sensitive")};
    return keywords;
}

bool PrivacyRedaction::isAlwaysRedacted(const QString& appId) {
    // Only applications the catalogue files as password managers qualify; any other id gives false
    // before any name is looked up.
    if (!AppCatalogue::is(appId, AppCatalogue::Kind::passwordManager)) {
        return false;
    }
    // Whole and case-sensitive: one of the names the application goes by, spelt as it spells it.
    const QStringList names = AppCatalogue::namesOf(appId);
    const QString desktopSuffix = QStringLiteral(".desktop");
    // An id ending in ".desktop" also matches with those eight characters chopped:
    // "org.example.Vault.desktop" matches the catalogue name "org.example.Vault".
    return names.contains(appId) || (appId.endsWith(desktopSuffix) && names.contains(appId.chopped(8)));
}

// The address is tested whole, scheme, host, path and query alike; the user's keywords serve both
// addresses and titles.
bool PrivacyRedaction::shouldRedactURL(const QString& url) const {
    const QString lower = url.toLower();
    return containsAny(lower, builtInURLKeywords()) ||
           containsAny(lower, m_settings.privacyRedactionKeywords());
}

bool PrivacyRedaction::shouldRedactTitle(const QString& title, const QString& appId) const {
    // The application tests come first, so an always-redacted application is redacted whatever its
    // title, an empty one included.
    if (isAlwaysRedacted(appId) || m_settings.privacyAlwaysRedactApps().contains(appId)) {
        return true;
    }
    const QString lower = title.toLower();
    return containsAny(lower, builtInTitleKeywords()) ||
           containsAny(lower, m_settings.privacyRedactionKeywords());
}
