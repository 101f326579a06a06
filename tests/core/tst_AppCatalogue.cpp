// The one catalogue of known applications: an application is recognised under its own Linux id, its
// other Linux names (any case, with ".desktop") and the ids earlier versions stored, and classified
// the same way under all of them.
#include "support/TestMain.h"

#include "core/AppCatalogue.h"

#include <QHash>

using Kind = AppCatalogue::Kind;
// Registering both enums with Qt's meta-type system is what lets QTest::addColumn and QFETCH carry
// them as data columns in the tables below.
Q_DECLARE_METATYPE(AppCatalogue::Kind)
Q_DECLARE_METATYPE(AppCatalogue::AddressSource)

class AppCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a name as it might arrive (own id, window class in another case, a ".desktop"
    // file name, or an id earlier versions stored) with the catalogue id and kind it must resolve
    // to; an empty id means find must return null.
    void classifiesEveryNameAnApplicationGoesBy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Chromium") << "chromium"
                                  << "chromium" << Kind::browser;
        QTest::newRow("Chromium's window class") << "Chromium"
                                                 << "chromium" << Kind::browser;
        QTest::newRow("Debian's Firefox") << "firefox-esr"
                                          << "firefox-esr" << Kind::browser;
        QTest::newRow("Firefox ESR's class") << "Firefox-esr"
                                             << "firefox-esr" << Kind::browser;
        QTest::newRow("earlier Chrome id") << "com.google.Chrome"
                                           << "google-chrome" << Kind::browser;
        QTest::newRow("desktop file name") << "google-chrome.desktop"
                                           << "google-chrome" << Kind::browser;
        QTest::newRow("Thunderbird") << "thunderbird"
                                     << "thunderbird" << Kind::mail;
        QTest::newRow("Thunderbird's class") << "Thunderbird"
                                             << "thunderbird" << Kind::mail;
        QTest::newRow("VS Code") << "code"
                                 << "code" << Kind::editor;
        QTest::newRow("earlier VS Code id") << "com.microsoft.VSCode"
                                            << "code" << Kind::editor;
        QTest::newRow("xterm") << "xterm"
                               << "xterm" << Kind::terminal;
        QTest::newRow("XTerm's class") << "XTerm"
                                       << "xterm" << Kind::terminal;
        // The looked-up name need not resemble the id: "gnome-terminal-server" resolves to
        // "org.gnome.Terminal", so it must sit among that entry's other names.
        QTest::newRow("GNOME Terminal") << "gnome-terminal-server"
                                        << "org.gnome.Terminal" << Kind::terminal;
        // Unlike the earlier Chrome and VS Code ids, which map onto a Linux id,
        // "com.apple.Terminal" is an entry's own id.
        QTest::newRow("earlier Terminal id") << "com.apple.Terminal"
                                             << "com.apple.Terminal" << Kind::terminal;
        QTest::newRow("KeePassXC") << "keepassxc"
                                   << "org.keepassxc.KeePassXC" << Kind::passwordManager;
        QTest::newRow("earlier Bitwarden id") << "com.bitwarden.desktop"
                                              << "bitwarden" << Kind::passwordManager;
        QTest::newRow("Thunar") << "Thunar"
                                << "thunar" << Kind::fileManager;
        // An unrecognised name and the empty name both expect no entry and Kind::other.
        QTest::newRow("unknown") << "org.example.Tool" << QString() << Kind::other;
        QTest::newRow("empty") << "" << QString() << Kind::other;
    }

    void classifiesEveryNameAnApplicationGoesBy() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(Kind, kind);
        // A null result falls back to an empty id and Kind::other, so unknown names are checked
        // against the same two columns as known ones.
        const AppCatalogue::App* known = AppCatalogue::find(name);
        QCOMPARE(known ? known->id : QString(), id);
        QCOMPARE(known ? known->kind : Kind::other, kind);
        // is() must hold for the row's kind alone; for rows of Kind::other, which this list leaves
        // out, it must be false all six times.
        for (const Kind each : {Kind::browser, Kind::mail, Kind::editor, Kind::terminal,
                                Kind::passwordManager, Kind::fileManager}) {
            QCOMPARE(AppCatalogue::is(name, each), each == kind);
        }
    }

    // Every name leads to exactly one application: a name listed for two would classify by table order.
    // (One application may list a name in two spellings, where a case-sensitive match needs both.)
    void everyNameIsListedOnce() {
        // Maps each lower-cased name to the id of the first application that listed it.
        // Lower-casing makes "XTerm" and "xterm" collide, as a case-insensitive lookup would.
        QHash<QString, QString> owner;
        for (const AppCatalogue::App& app : AppCatalogue::all()) {
            QStringList names{app.id};
            names += app.otherNames;
            for (const QString& name : names) {
                const QString key = name.toLower();
                // A repeat is accepted only when the same application listed it, so two spellings
                // under one entry pass while a name shared by two entries fails.
                QVERIFY2(!owner.contains(key) || owner.value(key) == app.id,
                         qPrintable(name + QStringLiteral(" is listed for ") + owner.value(key) +
                                    QStringLiteral(" and ") + app.id));
                owner.insert(key, app.id);
            }
        }
    }

    // Chromium-based and Firefox-based browsers read addresses from their own kind of session, and
    // Safari is known to the catalogue but marked as having no source on Linux.
    void addressSourcesOfTheBrowsers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AppCatalogue::AddressSource>("source");
        QTest::newRow("Chromium") << "chromium" << AppCatalogue::AddressSource::chromiumSession;
        QTest::newRow("Brave") << "brave-browser" << AppCatalogue::AddressSource::chromiumSession;
        QTest::newRow("Firefox") << "firefox" << AppCatalogue::AddressSource::firefoxSession;
        QTest::newRow("Firefox ESR") << "firefox-esr" << AppCatalogue::AddressSource::firefoxSession;
        QTest::newRow("Safari") << "com.apple.Safari" << AppCatalogue::AddressSource::notOnLinux;
    }

    void addressSourcesOfTheBrowsers() {
        QFETCH(QString, name);
        QFETCH(AppCatalogue::AddressSource, source);
        // A failed QVERIFY returns from the test, so the next line never dereferences a null
        // entry.
        QVERIFY(AppCatalogue::find(name));
        QCOMPARE(AppCatalogue::find(name)->addressSource, source);
    }
};

PENDLOW_TEST_MAIN(AppCatalogueTest)
#include "tst_AppCatalogue.moc"
