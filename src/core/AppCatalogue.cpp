/*
 * Holds a fixed catalogue of known applications, grouped by kind, and finds an entry by any of its
 * names. The app helper builds each entry; the group functions return lists that all() joins once,
 * in a fixed order, into a static list that lasts for the program's life. byName indexes that list
 * by lowercased id and other names and stores positions, so find can hand out a pointer into the
 * static list. is and namesOf are both answered through find.
 */
#include "core/AppCatalogue.h"

#include <QHash>

namespace {
using Kind = AppCatalogue::Kind;
using Source = AppCatalogue::AddressSource;

// Builds one entry from UTF-8 literals. When source and reportedBrowser are left out, the entry
// gets Source::none and, if it is a browser, counts as reported.
AppCatalogue::App app(const char* id, const char* name, Kind kind, std::initializer_list<const char*> others,
                      Source source = Source::none, bool reportedBrowser = true) {
    AppCatalogue::App entry;
    entry.id = QString::fromUtf8(id);
    entry.name = QString::fromUtf8(name);
    entry.kind = kind;
    entry.addressSource = source;
    // True only for browsers: an entry of any other kind gets false even with the default true.
    entry.reportedBrowser = kind == Kind::browser && reportedBrowser;
    // Every entry whose own id is a "com." or "company." id is one that only earlier records name.
    entry.earlierRecordsOnly =
        entry.id.startsWith(QLatin1String("com.")) || entry.id.startsWith(QLatin1String("company."));
    // otherNames keeps the order given here, and namesOf returns them in that order after the id.
    for (const char* other : others) {
        entry.otherNames.append(QString::fromUtf8(other));
    }
    return entry;
}

// Browsers: Chromium's family, Firefox's, and those only earlier versions' records name.
QList<AppCatalogue::App> browsers() {
    // An entry that passes false as its last argument is still of kind browser by find and is, but
    // its reportedBrowser is false. An entry with no source argument gets Source::none.
    return {
        app("chromium", "Chromium", Kind::browser, {"chromium-browser", "org.chromium.Chromium"},
            Source::chromiumSession),
        app("google-chrome", "Google Chrome", Kind::browser, {"com.google.Chrome", "google-chrome-stable"},
            Source::chromiumSession),
        app("google-chrome-unstable", "Google Chrome Canary", Kind::browser, {"com.google.Chrome.canary"},
            Source::chromiumSession, false),
        app("brave-browser", "Brave Browser", Kind::browser, {"com.brave.Browser", "brave"},
            Source::chromiumSession),
        app("microsoft-edge", "Microsoft Edge", Kind::browser,
            {"com.microsoft.edgemac", "microsoft-edge-stable", "com.microsoft.Edge"},
            Source::chromiumSession),
        app("opera", "Opera", Kind::browser, {"com.operasoftware.Opera", "com.opera.Opera"},
            Source::chromiumSession),
        app("vivaldi-stable", "Vivaldi", Kind::browser, {"com.vivaldi.Vivaldi", "vivaldi"},
            Source::chromiumSession, false),
        app("firefox-esr", "Firefox ESR", Kind::browser, {}, Source::firefoxSession),
        app("firefox", "Firefox", Kind::browser, {"org.mozilla.firefox", "firefox_firefox", "Navigator"},
            Source::firefoxSession),
        app("org.gnome.Epiphany", "Web", Kind::browser, {"epiphany"}),
        app("company.thebrowser.Browser", "Arc", Kind::browser, {}, Source::notOnLinux),
        app("com.apple.Safari", "Safari", Kind::browser, {}, Source::notOnLinux),
        app("com.apple.SafariTechnologyPreview", "Safari Technology Preview", Kind::browser, {},
            Source::notOnLinux, false),
    };
}

// None of these entries passes a source, so each gets Source::none and reportedBrowser false. The
// same holds for every group after the browsers.
QList<AppCatalogue::App> mailClients() {
    return {
        app("thunderbird", "Thunderbird", Kind::mail, {"org.mozilla.Thunderbird", "thunderbird-esr"}),
        app("org.gnome.Evolution", "Evolution", Kind::mail, {"evolution"}),
        app("org.gnome.Geary", "Geary", Kind::mail, {"geary"}),
        app("com.readdle.smartemail", "Spark", Kind::mail, {"com.readdle.smartemail-setapp"}),
        app("com.readdle.SparkDesktop", "Spark Desktop", Kind::mail, {"com.readdle.SparkDesktop.appstore"}),
        app("com.apple.mail", "Mail", Kind::mail, {}),
    };
}

QList<AppCatalogue::App> editors() {
    return {
        app("code", "Visual Studio Code", Kind::editor,
            {"com.microsoft.VSCode", "com.visualstudio.code", "visual-studio-code", "code-oss"}),
        app("codium", "VSCodium", Kind::editor, {"com.vscodium.codium"}),
        app("jetbrains-phpstorm", "PhpStorm", Kind::editor, {"com.jetbrains.PhpStorm", "phpstorm"}),
        app("jetbrains-webstorm", "WebStorm", Kind::editor, {"com.jetbrains.WebStorm", "webstorm"}),
        app("jetbrains-idea", "IntelliJ IDEA", Kind::editor,
            {"com.jetbrains.intellij", "jetbrains-idea-ce", "intellij-idea-ultimate",
             "intellij-idea-community"}),
        app("jetbrains-pycharm", "PyCharm", Kind::editor,
            {"com.jetbrains.pycharm", "jetbrains-pycharm-ce", "pycharm-professional", "pycharm-community"}),
        app("jetbrains-goland", "GoLand", Kind::editor, {"com.jetbrains.goland", "goland"}),
        app("jetbrains-clion", "CLion", Kind::editor, {"com.jetbrains.CLion", "clion"}),
        app("jetbrains-rider", "Rider", Kind::editor, {"com.jetbrains.rider", "rider"}),
        app("sublime_text", "Sublime Text", Kind::editor,
            {"com.sublimetext.4", "com.sublimetext.3", "sublime-text"}),
        app("com.apple.dt.Xcode", "Xcode", Kind::editor, {}),
    };
}

QList<AppCatalogue::App> terminals() {
    return {
        app("xterm", "XTerm", Kind::terminal, {"uxterm"}),
        app("org.gnome.Terminal", "Terminal", Kind::terminal, {"gnome-terminal", "gnome-terminal-server"}),
        app("org.gnome.Console", "Console", Kind::terminal, {"kgx"}),
        app("org.kde.konsole", "Konsole", Kind::terminal, {"konsole"}),
        app("xfce4-terminal", "Xfce Terminal", Kind::terminal, {"org.xfce.terminal"}),
        app("dev.warp.Warp", "Warp", Kind::terminal, {"dev.warp.Warp-Stable", "warp-terminal", "warp"}),
        app("hyper", "Hyper", Kind::terminal, {"co.zeit.hyper"}),
        app("com.apple.Terminal", "Terminal", Kind::terminal, {}),
        app("com.googlecode.iterm2", "iTerm", Kind::terminal, {}),
    };
}

// Password managers and key stores: their titles are never kept.
// (Their window classes are listed as the windows spell them: they are matched case-sensitively.)
QList<AppCatalogue::App> passwordManagers() {
    return {
        app("bitwarden", "Bitwarden", Kind::passwordManager, {"com.bitwarden.desktop", "Bitwarden"}),
        app("1password", "1Password", Kind::passwordManager,
            {"com.agilebits.onepassword8", "com.agilebits.onepassword7", "1Password"}),
        app("org.keepassxc.KeePassXC", "KeePassXC", Kind::passwordManager, {"keepassxc", "KeePassXC"}),
        app("org.gnome.seahorse.Application", "Passwords and Keys", Kind::passwordManager,
            {"seahorse", "Seahorse"}),
        app("org.kde.kwalletmanager5", "KWalletManager", Kind::passwordManager,
            {"kwalletmanager5", "org.kde.kwalletmanager", "kwalletmanager"}),
        app("com.lastpass.LastPass", "LastPass", Kind::passwordManager, {}),
        app("com.dashlane.Dashlane", "Dashlane", Kind::passwordManager, {}),
        app("com.apple.keychainaccess", "Keychain Access", Kind::passwordManager, {}),
    };
}

QList<AppCatalogue::App> fileManagers() {
    return {
        app("org.gnome.Nautilus", "Files", Kind::fileManager, {"nautilus"}),
        app("org.kde.dolphin", "Dolphin", Kind::fileManager, {"dolphin"}),
        app("thunar", "Thunar", Kind::fileManager, {"org.xfce.thunar"}),
        app("pcmanfm", "PCManFM", Kind::fileManager, {}),
        app("com.apple.finder", "Finder", Kind::fileManager, {}),
    };
}

// Trims the name and, only when it ends in exactly ".desktop" (the check is case-sensitive), drops
// those 8 characters. For example, " Name.desktop " becomes "Name", while "Name.DESKTOP" stays as
// it is.
QString withoutDesktopSuffix(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.endsWith(QLatin1String(".desktop")) ? trimmed.chopped(8) : trimmed;
}

// Built once, on first use. Each key is a lowercased id or other name, and each value is that
// entry's position in all(). Lookups therefore ignore case, and the positions match the static
// list exactly.
const QHash<QString, qsizetype>& byName() {
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> result;
        const QList<AppCatalogue::App>& apps = AppCatalogue::all();
        for (qsizetype i = 0; i < apps.size(); ++i) {
            result.insert(apps[i].id.toLower(), i);
            for (const QString& other : apps[i].otherNames) {
                // QHash::insert replaces the value of an existing key. When two names lowercase to
                // the same key, the later insert decides which entry it maps to.
                result.insert(other.toLower(), i);
            }
        }
        return result;
    }();
    return index;
}
} // namespace

// The order of the groups fixes every entry's position. byName reads its positions from this same
// list, so the two cannot disagree.
const QList<AppCatalogue::App>& AppCatalogue::all() {
    static const QList<App> apps =
        browsers() + mailClients() + editors() + terminals() + passwordManagers() + fileManagers();
    return apps;
}

// Two lookups at most. The first uses the name trimmed and lowercased. The second, only if the
// first misses, also drops a ".desktop" ending.
const AppCatalogue::App* AppCatalogue::find(const QString& name) {
    // As given first: "com.bitwarden.desktop" is an id, not a desktop file's name.
    auto found = byName().constFind(name.trimmed().toLower());
    if (found == byName().cend()) {
        found = byName().constFind(withoutDesktopSuffix(name).toLower());
    }
    // Null when neither lookup matches. Otherwise the pointer refers into the static list and
    // stays valid for the program's life.
    return found == byName().cend() ? nullptr : &all()[*found];
}

// Gives false for an unknown name, whatever the kind asked for.
bool AppCatalogue::is(const QString& name, Kind kind) {
    const App* known = find(name);
    return known && known->kind == kind;
}

QStringList AppCatalogue::namesOf(const QString& name) {
    const App* known = find(name);
    if (!known) {
        // An unknown name comes back alone and unchanged (not trimmed or lowercased), so the
        // caller always gets at least one name.
        return {name};
    }
    QStringList names{known->id};
    names += known->otherNames;
    return names;
}
