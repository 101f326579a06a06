// The settings store: defaults of a fresh file, typed access over the INI file, files it cannot write
// or read (said, and kept for the session), the working-hours schedule and its test, the silent-mode
// end and the change signal.
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/SettingsFileService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

namespace {
// Pairs one property's getter and setter behind QVariant, so a data row can name a property by its
// key string alone. get wraps the typed result with QVariant::fromValue, and set converts the
// row's QVariant with value<type>() before calling the typed setter.
struct Accessor {
    std::function<QVariant(const SettingsFileService&)> get;
    std::function<void(SettingsFileService&, const QVariant&)> set;
};

// Builds one map entry whose key is the stringized getter name. The tests then look for that same
// string with contains() and as "key=" in the INI text, so each getter name here must also be the
// key the store writes under.
#define PENDLOW_ACCESSOR(name, setter, type)                                                                 \
    {                                                                                                        \
        QStringLiteral(#name), Accessor {                                                                    \
            [](const SettingsFileService& s) { return QVariant::fromValue(s.name()); },                      \
                [](SettingsFileService& s, const QVariant& v) { s.setter(v.value<type>()); }                 \
        }                                                                                                    \
    }

// Every typed property with a plain value, by its key.
const QMap<QString, Accessor>& accessors() {
    // Function-local static, built once on first use. Each of its 30 entries has exactly one row
    // in freshStoreReadsDefaults_data.
    static const QMap<QString, Accessor> all{
        PENDLOW_ACCESSOR(teamId, setTeamId, QString),
        PENDLOW_ACCESSOR(toolsUrl, setToolsUrl, QString),
        PENDLOW_ACCESSOR(userKey, setUserKey, QString),
        PENDLOW_ACCESSOR(toolsTokenExpiry, setToolsTokenExpiry, double),
        PENDLOW_ACCESSOR(n8nEndpoint, setN8nEndpoint, QString),
        PENDLOW_ACCESSOR(openAIModel, setOpenAIModel, QString),
        PENDLOW_ACCESSOR(disableTimerWarning, setDisableTimerWarning, bool),
        PENDLOW_ACCESSOR(lightMode, setLightMode, bool),
        PENDLOW_ACCESSOR(useFloatingAlert, setUseFloatingAlert, bool),
        PENDLOW_ACCESSOR(useToastAlert, setUseToastAlert, bool),
        PENDLOW_ACCESSOR(useMenuBarPulsing, setUseMenuBarPulsing, bool),
        PENDLOW_ACCESSOR(timerReminderInterval, setTimerReminderInterval, int),
        PENDLOW_ACCESSOR(alertAutoDismissSeconds, setAlertAutoDismissSeconds, int),
        PENDLOW_ACCESSOR(showActiveTimerReminder, setShowActiveTimerReminder, bool),
        PENDLOW_ACCESSOR(activeTimerReminderInterval, setActiveTimerReminderInterval, int),
        PENDLOW_ACCESSOR(workingHoursEnabled, setWorkingHoursEnabled, bool),
        PENDLOW_ACCESSOR(isAppUsageTrackingEnabled, setIsAppUsageTrackingEnabled, bool),
        PENDLOW_ACCESSOR(isWindowTitleTrackingEnabled, setIsWindowTitleTrackingEnabled, bool),
        PENDLOW_ACCESSOR(isDeepContextEnabled, setIsDeepContextEnabled, bool),
        PENDLOW_ACCESSOR(showAppUsageInMenu, setShowAppUsageInMenu, bool),
        PENDLOW_ACCESSOR(appUsageRetentionDays, setAppUsageRetentionDays, int),
        PENDLOW_ACCESSOR(windowTitleCaptureInterval, setWindowTitleCaptureInterval, int),
        PENDLOW_ACCESSOR(activityBlockGapMinutes, setActivityBlockGapMinutes, int),
        PENDLOW_ACCESSOR(excludedAppsFromTracking, setExcludedAppsFromTracking, QStringList),
        PENDLOW_ACCESSOR(privacyRedactionKeywords, setPrivacyRedactionKeywords, QStringList),
        PENDLOW_ACCESSOR(privacyAlwaysRedactApps, setPrivacyAlwaysRedactApps, QStringList),
        PENDLOW_ACCESSOR(useDefaultBrowser, setUseDefaultBrowser, bool),
        PENDLOW_ACCESSOR(popupBrowserWidth, setPopupBrowserWidth, int),
        PENDLOW_ACCESSOR(popupBrowserHeight, setPopupBrowserHeight, int),
        PENDLOW_ACCESSOR(debugLoggingEnabled, setDebugLoggingEnabled, bool),
    };
    return all;
}

// The fixed Monday that the clock-based rows count from: adding 1 gives Tuesday, 4 Friday and 6
// Sunday, as the rows' names say.
const QDate kMonday(2026, 3, 2);

// Fields in aggregate order: switch, start hour, start minute, end hour, end minute. Every
// schedule row below relies on this order.
WorkDaySchedule day(bool enabled, int startHour, int startMinute, int endHour, int endMinute) {
    return WorkDaySchedule{enabled, startHour, startMinute, endHour, endMinute};
}

// Gives an empty array when the file cannot be opened. A contains() check on a missing file then
// fails plainly instead of erroring.
QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

using Week = QMap<int, WorkDaySchedule>;

// Each test function, and each data row, gets its own temporary folder and a store on a path
// inside it. Tests that need the file prepared first drop the store, build the file or link, and
// then start a new store.
class SettingsFileServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset and rebuilt inside tests, so that a store can start on a file the test has already
    // placed.
    std::unique_ptr<SettingsFileService> m_store;

    // The "Pendlow" subfolder is not created by init, so a store's first write must create the
    // folder as well as the file.
    QString path() const { return m_dir->filePath(QStringLiteral("Pendlow/Pendlow.conf")); }

private Q_SLOTS:
    // The folder is made first because path(), and so the store's constructor, reads m_dir.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SettingsFileService>(path());
    }

    // The store goes before the folder that holds its file is removed.
    void cleanup() {
        m_store.reset();
        m_dir.reset();
    }

    // One row per accessor. freshStoreReadsDefaults checks each key against accessors(), so a new
    // accessor needs a row here.
    void freshStoreReadsDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // The key doubles as the row name, because no two rows share a key here.
        const auto row = [](const char* key, const QVariant& expected) {
            QTest::newRow(key) << QString::fromLatin1(key) << expected;
        };
        row("teamId", QString());
        row("toolsUrl", SettingsStore::defaultToolsUrl); // the built-in Tools server
        row("userKey", QString());
        row("toolsTokenExpiry", 0.0);
        row("n8nEndpoint", QString());
        row("openAIModel", QStringLiteral("gpt-4o-mini"));
        // The six switches that default to on; switchesOnByDefaultFollowTheStoredValue_data lists
        // the same six.
        for (const char* on :
             {"useFloatingAlert", "useMenuBarPulsing", "showActiveTimerReminder",
              "isWindowTitleTrackingEnabled", "isDeepContextEnabled", "showAppUsageInMenu"}) {
            row(on, true);
        }
        // The seven switches that default to off, including workingHoursEnabled, which makes every
        // time count as working hours in a fresh store.
        for (const char* off : {"disableTimerWarning", "lightMode", "useToastAlert", "workingHoursEnabled",
                                "isAppUsageTrackingEnabled", "useDefaultBrowser", "debugLoggingEnabled"}) {
            row(off, false);
        }
        row("timerReminderInterval", 60);
        row("alertAutoDismissSeconds", 30);
        row("activeTimerReminderInterval", 30);
        row("appUsageRetentionDays", 30);
        row("windowTitleCaptureInterval", 30);
        row("activityBlockGapMinutes", 15);
        row("popupBrowserWidth", 900);
        row("popupBrowserHeight", 700);
        row("excludedAppsFromTracking", QStringList());
        row("privacyRedactionKeywords", QStringList());
        row("privacyAlwaysRedactApps", QStringList());
    }

    void freshStoreReadsDefaults() {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // On a const QMap, operator[] yields a default Accessor for a missing key, and calling its
        // empty std::function would throw bad_function_call. Checking first fails with the key's
        // name instead.
        QVERIFY2(accessors().contains(key), qPrintable(key));
        QCOMPARE(accessors()[key].get(*m_store), expected);
        // Reading writes nothing.
        QVERIFY(!m_store->contains(key));
        QVERIFY(!QFile::exists(path()));
    }

    void freshStoreHasDefaultWeekAndNoSilentMode() {
        QCOMPARE(m_store->workingHoursSchedule(), WorkDaySchedule::defaultWeek());
        QCOMPARE(m_store->silentModeEnd(), std::nullopt);
        FakeClock clock(QDateTime(kMonday.addDays(6), QTime(3, 0))); // Sunday night
        // workingHoursEnabled is off in a fresh store, so even a time outside the default week
        // counts as within.
        QVERIFY(m_store->isWithinWorkingHours());
    }

    // Each typed setter writes under its own key (read back untyped and by a second store on the
    // same file), and each getter reads that key.
    void typedValuesRoundTrip_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        // Row name and key are separate, because several rows write the same key with different
        // values.
        const auto row = [](const char* name, const char* key, const QVariant& written,
                            const QVariant& expected) {
            QTest::newRow(name) << QString::fromLatin1(key) << written << expected;
        };
        row("team id", "teamId", QStringLiteral("9012345"), QStringLiteral("9012345"));
        row("url with comma and quote", "toolsUrl", QStringLiteral("https://t.example/a,b\"c/"),
            QStringLiteral("https://t.example/a,b\"c/"));
        row("user key", "userKey", QStringLiteral("uk-1"), QStringLiteral("uk-1"));
        // The fraction must survive the INI text; a value rounded to an integer would fail this
        // row.
        row("expiry with fraction", "toolsTokenExpiry", 1767225600.5, 1767225600.5);
        row("endpoint", "n8nEndpoint", QStringLiteral("http://127.0.0.1:5678/hook"),
            QStringLiteral("http://127.0.0.1:5678/hook"));
        // An empty string written is kept as empty and does not fall back to the model default, so
        // empty and absent differ for this key.
        row("empty model stays empty", "openAIModel", QString(""), QString(""));
        row("switch on by default stored false", "useFloatingAlert", false, false);
        row("switch off by default stored true", "debugLoggingEnabled", true, true);
        row("interval", "timerReminderInterval", 90, 90);
        // Zero is handled per key: activeTimerReminderInterval reads 0 as its default of 30, while
        // alertAutoDismissSeconds keeps 0 (row 529).
        row("stored 0 reads as default", "activeTimerReminderInterval", 0, 30);
        row("negative kept", "alertAutoDismissSeconds", -1, -1);
        row("auto-dismiss 0 means never", "alertAutoDismissSeconds", 0, 0);
        // Intervals outside their range read as their default, so no timer overflows.
        row("refresh beyond a day", "timerReminderInterval", 2147484, 60);
        row("refresh negative", "timerReminderInterval", -60, 60);
        row("reminder beyond a day", "activeTimerReminderInterval", 24 * 60 + 1, 30);
        // 24 * 60 = 1440 is still kept, while 1441 (row 533) reads as the default 30, so a whole
        // day is the top of the accepted range.
        row("reminder a day", "activeTimerReminderInterval", 24 * 60, 24 * 60);
        row("capture negative", "windowTitleCaptureInterval", -5, 30);
        row("auto-dismiss beyond a day", "alertAutoDismissSeconds", 536870912, 30);
        row("width", "popupBrowserWidth", 1200, 1200);
        // QSettings' INI form joins list items with commas, so an item that contains one must come
        // back as one item, not split into "com.b" and "c".
        row("list with comma item", "excludedAppsFromTracking", QStringList{"com.a", "com.b,c"},
            QStringList{"com.a", "com.b,c"});
        row("one-item list", "privacyRedactionKeywords", QStringList{"salary"}, QStringList{"salary"});
        row("empty list", "privacyAlwaysRedactApps", QStringList(), QStringList());
    }

    // Each row is checked three ways: the setter marks the key present in this store, a second
    // store on the same path reads the same value back from disk, and the raw text holds "key="
    // under the accessor's name.
    void typedValuesRoundTrip() {
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        const Accessor& accessor = accessors()[key];
        accessor.set(*m_store, written);
        QVERIFY(m_store->contains(key));
        QCOMPARE(accessor.get(*m_store), expected);
        // A new store holds only what is in the file. Its matching value shows the write reached
        // the disk and not just the first store's memory.
        SettingsFileService other(path());
        QCOMPARE(accessor.get(other), expected);
        QVERIFY(fileText(path()).contains(key.toUtf8() + '='));
    }

    // A file written by hand (or by another process) reads as its text says.
    // The file holds a user key: written for the user alone, also when it was there before with wider
    // permissions, and across the store's replacing writes.
    void theFileIsTheUsersAlone() {
        // The first write creates both the file and its folder; both are then checked.
        m_store->setValue(QStringLiteral("teamId"), QStringLiteral("1"));
        // 0x0077 keeps only the group and other bits of Qt's permission flags, so "no bits left"
        // means nobody but the owner has any access.
        QCOMPARE(QFileInfo(path()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path()).absolutePath()).permissions() & 0x0077,
                 QFileDevice::Permissions());
        // In Qt's flags, 0x6644 is read and write for the owner and user, plus read for group and
        // others: a file widened behind the store's back.
        QVERIFY(QFile::setPermissions(path(), QFileDevice::Permissions::fromInt(0x6644)));
        m_store->setValue(QStringLiteral("teamId"), QStringLiteral("2"));
        QCOMPARE(QFileInfo(path()).permissions() & 0x0077, QFileDevice::Permissions());
        // A removal also rewrites the file, so it is held to the same rule as a set.
        m_store->remove(QStringLiteral("teamId"));
        QCOMPARE(QFileInfo(path()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // A file that is there before the store starts (an earlier version's, one copied in) is made the
    // user's alone at start, before any setting is written.
    void anExistingFileIsMadePrivateAtStart() {
        // The store is dropped so the file and folder below exist, with wide modes, before any
        // store opens them.
        m_store.reset();
        const QString folder = QFileInfo(path()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // 0x7755 is Qt's flags for full access for the owner and user, and read and execute for
        // group and others.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions::fromInt(0x7755)));
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written inside its own block, so QFile closes and flushes before the store reads it.
            file.write("[General]\nteamId=42\n");
        }
        QVERIFY(QFile::setPermissions(path(), QFileDevice::Permissions::fromInt(0x6644)));

        m_store = std::make_unique<SettingsFileService>(path());
        // Exact modes are compared here (0x0600 is user read and write in Qt's flags). Reading
        // teamId afterwards shows that tightening left the content as it was.
        QCOMPARE(int(QFileInfo(path()).permissions() & 0x0777), 0x0600);
        QCOMPARE(int(QFileInfo(folder).permissions() & 0x0777), 0x0700);
        QCOMPARE(m_store->teamId(), QStringLiteral("42"));
    }

    // Settings kept elsewhere, with a link in the file's place (as dotfile managers make, possibly
    // through a second link): the link stays and is written through, and the file it leads to is the
    // user's alone at start and after each write, also when something widened it meanwhile. The
    // folder it lies in is the user's own business.
    void aLinkedFileIsWrittenThroughAndMadePrivate_data() {
        QTest::addColumn<bool>("twoLinks");
        QTest::newRow("one link") << false;
        QTest::newRow("a link to a link") << true;
    }

    void aLinkedFileIsWrittenThroughAndMadePrivate() {
        QFETCH(bool, twoLinks);
        m_store.reset();
        // Masks with 0x0777, Qt's user, group and other bits, so the comparisons below are on
        // exact modes.
        const auto mode = [](const QString& file) { return int(QFileInfo(file).permissions() & 0x0777); };
        const auto widen = [](const QString& file) {
            return QFile::setPermissions(file, QFileDevice::Permissions::fromInt(0x6644));
        };
        const QString dotfiles = m_dir->filePath(QStringLiteral("dotfiles"));
        QVERIFY(QDir().mkpath(dotfiles));
        QVERIFY(QFile::setPermissions(dotfiles, QFileDevice::Permissions::fromInt(0x7755)));
        const QString target = dotfiles + QStringLiteral("/Pendlow.conf");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nteamId=42\n");
        }
        QVERIFY(widen(target));
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        const QString middle = m_dir->filePath(QStringLiteral("middle.conf"));
        // With two links the chain runs path → middle → target; with one it runs path → target.
        QVERIFY(QFile::link(target, twoLinks ? middle : path()));
        if (twoLinks) {
            QVERIFY(QFile::link(middle, path()));
        }

        // Opening the store alone must tighten the target, before any write.
        m_store = std::make_unique<SettingsFileService>(path());
        QCOMPARE(mode(target), 0x0600);
        QCOMPARE(m_store->teamId(), QStringLiteral("42"));

        // The target is widened again before each write, so each write, not only the first
        // tightening, must narrow it.
        QVERIFY(widen(target));
        m_store->setUserKey(QString::fromUtf8(QByteArray("user-key-0417")));
        QVERIFY(QFileInfo(path()).isSymLink());
        // The link still leads to the same file, so the write went through it and did not replace
        // it with a new file.
        QCOMPARE(QFileInfo(path()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        QVERIFY(fileText(target).contains("userKey=user-key-0417"));
        QCOMPARE(mode(target), 0x0600);

        QVERIFY(widen(target));
        // A removal is also written through the link; the link survives and the key is gone from
        // the target.
        m_store->remove(QStringLiteral("teamId"));
        QVERIFY(QFileInfo(path()).isSymLink());
        QVERIFY(!fileText(target).contains("teamId"));
        QCOMPARE(mode(target), 0x0600);
        QCOMPARE(mode(dotfiles), 0x0755);
    }

    // A link in the file's place that leads to something a write must not replace (a device node, a
    // FIFO), or whose file cannot be written (immutable, as on a read-only mount) or whose folder is
    // missing: nothing is replaced or created, link and target stay as they were, and the value is kept
    // for the session. The store says so: "Could not save settings: " and the reason, in the log once
    // however many writes fail for it, and from saveFailure() with one change signal.
    void aWriteThatCannotReachTheDiskIsKeptAndSaid_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // a part of the reason said
        QTest::newRow("device node") << "device"
                                     << ", which is not a regular file";
        QTest::newRow("FIFO") << "fifo"
                              << ", which is not a regular file";
        QTest::newRow("read-only target") << "immutable"
                                          << ": Operation not permitted";
        QTest::newRow("missing folder") << "missing"
                                        << "does not exist";
    }

    void aWriteThatCannotReachTheDiskIsKeptAndSaid() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        m_store.reset();
        // The missing case puts the target under a "gone" folder that is never made, so the link
        // dangles. The test later checks that this folder is still absent.
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        const QString target = kind == u"missing" ? elsewhere + QStringLiteral("/gone/Pendlow.conf")
                                                  : elsewhere + QStringLiteral("/Pendlow.conf");
        const QByteArray targetPath = QFile::encodeName(target);
        const QByteArray before("[General]\nteamId=41\n");
        if (kind == u"device") {
            // The null device's numbers, in a folder of the test's: writing through would replace it.
            if (::mknod(targetPath.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                QSKIP("making a device node needs root");
            }
        } else if (kind == u"fifo") {
            // A FIFO needs no root, so unlike the device and immutable cases this one must succeed
            // rather than skip.
            QCOMPARE(::mkfifo(targetPath.constData(), 0600), 0);
        } else if (kind == u"immutable") {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            // Root writes a file whatever its mode says: only an immutable one refuses it.
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), target}) != 0) {
                QSKIP("chattr +i needs root on a file system that has it");
            }
        }
        // Runs on every exit, including a failed check, and lifts the immutable flag; an immutable
        // file could not be deleted with the temporary folder.
        const auto unlock = qScopeGuard([&] {
            if (kind == u"immutable") {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), target});
            }
        });
        // Made after the target, or in place of a missing one, so the store finds a link in its
        // file's place from the start.
        QVERIFY(QFile::link(target, path()));
        // status starts zeroed, so when stat fails for the missing target, typeBefore is 0 and
        // only existence is compared later.
        struct stat status {};
        const bool existed = ::stat(targetPath.constData(), &status) == 0;
        const mode_t typeBefore = status.st_mode & S_IFMT;

        // The capture starts before the store, so any message said while it starts is counted too.
        LogCapture log;
        m_store = std::make_unique<SettingsFileService>(path());
        // The spies attach after construction, so they count only what the four calls below cause.
        QSignalSpy failureChanged(m_store.get(), &SettingsFileService::saveFailureChanged);
        QSignalSpy changed(m_store.get(), &SettingsFileService::settingChanged);
        // Four changes (set, set, remove, set), each to a different value in the session, which is
        // why settingChanged fires four times at 712.
        m_store->setTeamId(onHeap(u"team-7"));
        m_store->setUserKey(onHeap(u"user-key-0417"));
        m_store->remove(QStringLiteral("teamId"));
        m_store->setTeamId(onHeap(u"team-8"));

        // Values kept for the session: the last teamId wins and userKey stays, though none of them
        // reached the disk.
        QCOMPARE(m_store->teamId(), QStringLiteral("team-8"));
        QCOMPARE(m_store->userKey(), QStringLiteral("user-key-0417"));
        QCOMPARE(changed.size(), 4);
        const std::optional<QString> failure = m_store->saveFailure();
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Could not save settings: ")), qPrintable(*failure));
        QVERIFY2(failure->contains(reason), qPrintable(*failure));
        // On failure the captured log is printed, to show what the store said while the check
        // failed.
        QVERIFY2(failureChanged.size() == 1, qPrintable(log.lines().join(u'\n')));
        // Four failed writes for the same reason give one log line.
        QCOMPARE(log.count(QStringLiteral("Could not save settings: ")), 1);
        QVERIFY(log.contains(*failure));

        // The link and what it leads to are as they were.
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(QFileInfo(path()).symLinkTarget(), target);
        struct stat after {};
        // Existence must not change: a missing target stays missing, and an existing one is not
        // created anew.
        QCOMPARE(::stat(targetPath.constData(), &after) == 0, existed);
        if (existed) {
            // The file type must match as well, so a device stays a device and a FIFO stays a FIFO
            // rather than being swapped for a regular file.
            QCOMPARE(after.st_mode & S_IFMT, typeBefore);
        }
        if (kind == u"immutable") {
            QCOMPARE(fileText(target), before);
        }
        // Only the target's name may be in the folder, so no temporary file is left beside it. In
        // the missing case the folder stays empty, so the "gone" folder was never made.
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 kind == u"missing" ? QStringList() : QStringList{QStringLiteral("Pendlow.conf")});
    }

    // A file in the store's place that cannot be read (a FIFO, a device node, a folder, a link to a
    // FIFO) is said from the start, before anything is written: "Could not read settings: " and the
    // reason, from readFailure() and once in the log, however many writes then fail for it. Nothing
    // blocks on it: the settings read as the defaults and what the session kept. With a regular file in
    // its place again, the next write finds it readable and says so.
    void aFileThatCannotBeReadIsSaidFromTheStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // the end of the reason said
        QTest::newRow("FIFO") << "fifo"
                              << " is not a regular file";
        QTest::newRow("device node") << "device"
                                     << " is not a regular file";
        QTest::newRow("folder") << "folder"
                                << " is not a regular file";
        QTest::newRow("link to a FIFO") << "link"
                                        << ", which is not a regular file";
    }

    void aFileThatCannotBeReadIsSaidFromTheStart() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        m_store.reset();
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        // Only the link case puts the FIFO elsewhere and links to it; every other case makes the
        // unreadable thing at the store's own path.
        const QString fifo = kind == u"link" ? m_dir->filePath(QStringLiteral("elsewhere.fifo")) : path();
        if (kind == u"device") {
            if (::mknod(QFile::encodeName(path()).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                QSKIP("making a device node needs root");
            }
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path()));
        } else {
            // Reached for both the FIFO and the link case; mkfifo on a free path without root must
            // succeed.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        }
        if (kind == u"link") {
            QVERIFY(QFile::link(fifo, path()));
        }

        LogCapture log;
        // The capture is already running, because the read failure is said while the store starts.
        m_store = std::make_unique<SettingsFileService>(path());
        const std::optional<QString> failure = m_store->readFailure();
        QVERIFY(failure);
        // The message is the prefix followed directly by the store's path; the row's reason must
        // end it.
        QVERIFY2(failure->startsWith(QStringLiteral("Could not read settings: ") + path()),
                 qPrintable(*failure));
        QVERIFY2(failure->endsWith(reason), qPrintable(*failure));
        QCOMPARE(log.count(QStringLiteral("Could not read settings: ")), 1);
        QVERIFY(log.contains(*failure));
        QCOMPARE(m_store->saveFailure(), std::nullopt);
        // An empty teamId and useFloatingAlert at its default true show the store fell back to
        // defaults rather than reading anything.
        QCOMPARE(m_store->teamId(), QString());
        QCOMPARE(m_store->useFloatingAlert(), true);

        // Attached after start, so the start-up failure is not counted and the writes below must
        // add no signal.
        QSignalSpy readFailureChanged(m_store.get(), &SettingsFileService::readFailureChanged);
        m_store->setTeamId(onHeap(u"team-9"));
        m_store->setUserKey(onHeap(u"user-key-0417"));
        QCOMPARE(m_store->teamId(), QStringLiteral("team-9"));
        // Failed writes leave the read failure as it was: same text, no signal, no new log line.
        QCOMPARE(m_store->readFailure(), failure);
        QVERIFY(m_store->saveFailure());
        QCOMPARE(readFailureChanged.size(), 0);
        QCOMPARE(log.count(QStringLiteral("Could not read settings: ")), 1);

        // A regular file in its place: readable again at the next write.
        if (kind == u"folder") {
            QVERIFY(QDir().rmdir(path()));
        } else {
            // For the link case this removes only the link, leaving the FIFO elsewhere in place;
            // the store's path is then free for a regular file.
            QVERIFY(QFile::remove(path()));
        }
        // This write creates a regular file, finds it readable and clears readFailure with a
        // single signal. The log count at 805 shows that clearing adds no "Could not read
        // settings" line.
        m_store->setTeamId(onHeap(u"team-10"));
        QCOMPARE(m_store->readFailure(), std::nullopt);
        QCOMPARE(readFailureChanged.size(), 1);
        QVERIFY(fileText(path()).contains("teamId=team-10"));
        QCOMPARE(log.count(QStringLiteral("Could not read settings: ")), 1);
    }

    void readsAHandWrittenFile() {
        // QFile::copy creates no folders, so the store's subfolder is made first.
        QDir().mkpath(m_dir->filePath(QStringLiteral("Pendlow")));
        QVERIFY(QFile::copy(QStringLiteral(PENDLOW_TEST_DATA "/handwritten.conf"), path()));
        SettingsFileService store(path());
        QCOMPARE(store.teamId(), QStringLiteral("9012345"));
        QCOMPARE(store.toolsUrl(), QStringLiteral("https://tools.example.org/"));
        QCOMPARE(store.n8nEndpoint(),
                 QStringLiteral("https://n8n.example.org/hook?a=1,b=2")); // unquoted comma
        QCOMPARE(store.useFloatingAlert(), false);
        QCOMPARE(store.useToastAlert(), true);
        QCOMPARE(store.useMenuBarPulsing(), true);
        QCOMPARE(store.timerReminderInterval(), 120);
        QCOMPARE(store.alertAutoDismissSeconds(), 0); // "Never"
        QCOMPARE(store.toolsTokenExpiry(), 1767225600.5);
        QCOMPARE(store.excludedAppsFromTracking(), (QStringList{"org.mozilla.firefox", "com.example,comma"}));
        QCOMPARE(store.privacyRedactionKeywords(), QStringList{"salary"});
        // The stored end is compared as a UTC time, so the stored text must carry its zone.
        QCOMPARE(store.silentModeEnd(), QDateTime(QDate(2026, 3, 2), QTime(5, 0), Qt::UTC));
        // A stored week holding only key 1 reads as that single day; the other days are not filled
        // in from the default week.
        QCOMPARE(store.workingHoursSchedule(), (Week{{1, day(true, 8, 30, 12, 0)}}));
        // A key with no typed getter is still reachable through the untyped value().
        QCOMPARE(store.value(QStringLiteral("selectedContentTab")).toString(), QStringLiteral("activity"));
    }

    void switchesOnByDefaultFollowTheStoredValue_data() {
        QTest::addColumn<QString>("key");
        for (const char* key :
             {"useFloatingAlert", "useMenuBarPulsing", "showActiveTimerReminder",
              "isWindowTitleTrackingEnabled", "isDeepContextEnabled", "showAppUsageInMenu"}) {
            QTest::newRow(key) << QString::fromLatin1(key);
        }
    }

    void switchesOnByDefaultFollowTheStoredValue() {
        QFETCH(QString, key);
        const Accessor& accessor = accessors()[key];
        // A stored false must read as false and not fall back to the default of on. Removing the
        // key must bring the default back.
        accessor.set(*m_store, false);
        QCOMPARE(accessor.get(*m_store), QVariant(false));
        m_store->remove(key);
        QCOMPARE(accessor.get(*m_store), QVariant(true));
    }

    void workingHours_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Week>("week"); // empty: nothing stored, the default week applies
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("within");
        // Seconds are 59, so each row tests the last second of its minute. 8:59:59 is still
        // outside and 16:59:59 still inside, so the default Monday runs from 9:00 up to, but not
        // including, 17:00.
        const auto at = [](int daysAfterMonday, int hour, int minute) {
            return QDateTime(kMonday.addDays(daysAfterMonday), QTime(hour, minute, 59));
        };
        QTest::newRow("switched off, Sunday night") << false << Week() << at(6, 3, 0) << true;
        QTest::newRow("Monday 8:59") << true << Week() << at(0, 8, 59) << false;
        QTest::newRow("Monday 9:00") << true << Week() << at(0, 9, 0) << true;
        QTest::newRow("Monday 16:59") << true << Week() << at(0, 16, 59) << true;
        QTest::newRow("Monday 17:00") << true << Week() << at(0, 17, 0) << false;
        QTest::newRow("Friday 12:00") << true << Week() << at(4, 12, 0) << true;
        QTest::newRow("Saturday 12:00") << true << Week() << at(5, 12, 0) << false;
        QTest::newRow("Sunday 12:00") << true << Week() << at(6, 12, 0) << false;
        const Week tuesdayOnly{{2, day(true, 7, 15, 8, 0)}};
        // Week keys put Monday at 1 and Tuesday at 2. A stored week without Monday makes Monday a
        // non-working day instead of using the default hours.
        QTest::newRow("day missing from stored week") << true << tuesdayOnly << at(0, 10, 0) << false;
        QTest::newRow("stored day keeps its hours") << true << tuesdayOnly << at(1, 7, 15) << true;
        QTest::newRow("stored day, before its start") << true << tuesdayOnly << at(1, 7, 14) << false;
        const Week disabledMonday{{1, day(false, 0, 0, 23, 59)}};
        QTest::newRow("disabled day") << true << disabledMonday << at(0, 12, 0) << false;
        // A range whose end is before its start is not wrapped past midnight: 22:00 to 2:00 counts
        // neither 23:00 nor 1:00.
        const Week overnight{{1, day(true, 22, 0, 2, 0)}};
        QTest::newRow("range across midnight, late") << true << overnight << at(0, 23, 0) << false;
        QTest::newRow("range across midnight, early") << true << overnight << at(0, 1, 0) << false;
        // Start equal to end is an empty range, so even 9:00 itself is outside.
        const Week empty{{1, day(true, 9, 0, 9, 0)}};
        QTest::newRow("end equals start") << true << empty << at(0, 9, 0) << false;
    }

    void workingHours() {
        QFETCH(bool, enabled);
        QFETCH(Week, week);
        QFETCH(QDateTime, now);
        QFETCH(bool, within);
        m_store->setWorkingHoursEnabled(enabled);
        // An empty week means nothing is stored, so the store's own default week applies.
        if (!week.isEmpty()) {
            m_store->setWorkingHoursSchedule(week);
        }
        // The fake clock supplies the current time that isWithinWorkingHours reads, while it is in
        // scope.
        FakeClock clock(now);
        QCOMPARE(m_store->isWithinWorkingHours(), within);
    }

    void scheduleIsStoredAsJsonByDayIndex() {
        Week week = WorkDaySchedule::defaultWeek();
        // Index 3 is the Wednesday checked at 897; only that day moves away from the default.
        week[3] = day(true, 10, 15, 18, 45);
        m_store->setWorkingHoursSchedule(week);
        // A second store reads the schedule back from disk, so the JSON written must be parsed
        // back into the same map.
        QCOMPARE(SettingsFileService(path()).workingHoursSchedule(), week);
        const QJsonDocument json = QJsonDocument::fromJson(
            m_store->value(QStringLiteral("workingHoursSchedule")).toString().toUtf8());
        // All seven days are written as string keys 0 to 6, even though only one of them differs
        // from the default.
        QCOMPARE(json.object().keys(), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
        const QJsonObject wednesday = json.object().value(QStringLiteral("3")).toObject();
        QCOMPARE(wednesday, (QJsonObject{{"isEnabled", true},
                                         {"startHour", 10},
                                         {"startMinute", 15},
                                         {"endHour", 18},
                                         {"endMinute", 45}}));
    }

    void unreadableScheduleReadsAsDefaultWeek_data() {
        QTest::addColumn<QString>("stored");
        // Lacks endMinute on purpose: rows either add it to make a whole day or leave it out to
        // make a bad one.
        const QString good = QStringLiteral(R"("isEnabled":true,"startHour":8,"startMinute":0,"endHour":12)");
        QTest::newRow("not JSON") << QStringLiteral("{\"1\":");
        QTest::newRow("array") << QStringLiteral("[1,2]");
        QTest::newRow("day lacks endMinute") << QStringLiteral(R"({"1":{%1}})").arg(good);
        // One bad day makes the whole stored schedule unreadable, and it reads as the default week
        // rather than as the good days alone.
        QTest::newRow("one bad day among good ones")
            << QStringLiteral(R"({"1":{%1,"endMinute":0},"2":{%1}})").arg(good);
        QTest::newRow("day index not a number") << QStringLiteral(R"({"mon":{%1,"endMinute":0}})").arg(good);
        // Types are strict: a quoted hour, a number for the switch, and a fractional minute are
        // each rejected instead of converted.
        QTest::newRow("hour as text") << QStringLiteral(
            R"({"1":{"isEnabled":true,"startHour":"8","startMinute":0,"endHour":12,"endMinute":0}})");
        QTest::newRow("switch as number") << QStringLiteral(
            R"({"1":{"isEnabled":1,"startHour":8,"startMinute":0,"endHour":12,"endMinute":0}})");
        QTest::newRow("fractional minute") << QStringLiteral(
            R"({"1":{"isEnabled":true,"startHour":8,"startMinute":0.5,"endHour":12,"endMinute":0}})");
    }

    void unreadableScheduleReadsAsDefaultWeek() {
        QFETCH(QString, stored);
        // Writes the raw text under the schedule's key, bypassing the typed setter so that
        // malformed JSON can be stored.
        m_store->setValue(QStringLiteral("workingHoursSchedule"), stored);
        QCOMPARE(m_store->workingHoursSchedule(), WorkDaySchedule::defaultWeek());
        m_store->setWorkingHoursEnabled(true);
        FakeClock clock(QDateTime(kMonday, QTime(8, 0)));
        QVERIFY(!m_store->isWithinWorkingHours()); // the default week's Monday starts at 9:00
    }

    void silentModeEnd() {
        const QDateTime end(kMonday, QTime(14, 30, 5, 250));
        m_store->setSilentModeEnd(end);
        QCOMPARE(m_store->silentModeEnd(), end);
        const QString stored = m_store->value(QStringLiteral("silentModeEnd")).toString();
        // The hour is left open because the stored form may carry a zone offset other than local
        // time. Minutes, seconds and the 250 ms are fixed, followed by Z or a ±hh:mm offset.
        QVERIFY2(stored.contains(QRegularExpression(
                     QStringLiteral("^2026-03-02T\\d\\d:30:05\\.250(Z|[+-]\\d\\d:\\d\\d)$"))),
                 qPrintable(stored));

        // Setting no end removes the key instead of storing an empty value.
        m_store->setSilentModeEnd(std::nullopt);
        QVERIFY(!m_store->contains(QStringLiteral("silentModeEnd")));
        QCOMPARE(m_store->silentModeEnd(), std::nullopt);

        // Text that does not parse as a date-time reads as no end.
        m_store->setValue(QStringLiteral("silentModeEnd"), QStringLiteral("tomorrow"));
        QCOMPARE(m_store->silentModeEnd(), std::nullopt);
    }

    void changeSignal() {
        // Values read from the file's text equal the same values written as numbers or booleans.
        QDir().mkpath(m_dir->filePath(QStringLiteral("Pendlow")));
        // Written behind the already running store. The setters below must compare against what
        // the file now says, so setting equal values emits nothing.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\ntimerReminderInterval=120\nuseToastAlert=true\ntoolsTokenExpiry=1.5\n"
                   "privacyRedactionKeywords=salary\n");
        file.close();
        QSignalSpy spy(m_store.get(), &SettingsFileService::settingChanged);
        m_store->setTimerReminderInterval(120);
        m_store->setUseToastAlert(true);
        m_store->setToolsTokenExpiry(1.5);
        m_store->setPrivacyRedactionKeywords({"salary"});
        QCOMPARE(spy.count(), 0);

        // Only the first call changes the value, so two equal calls give one signal, naming the
        // key.
        m_store->setTimerReminderInterval(90);
        m_store->setTimerReminderInterval(90);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("timerReminderInterval"));

        // Removing a key that is absent changes nothing and emits nothing. Each pair below emits
        // only for its first call, giving the three keys in order.
        m_store->setSilentModeEnd(std::nullopt); // nothing to remove
        m_store->setExcludedAppsFromTracking({"a"});
        m_store->setExcludedAppsFromTracking({"a"});
        m_store->setWorkingHoursSchedule(WorkDaySchedule::defaultWeek());
        m_store->setWorkingHoursSchedule(WorkDaySchedule::defaultWeek());
        m_store->remove(QStringLiteral("timerReminderInterval"));
        m_store->remove(QStringLiteral("timerReminderInterval"));
        QStringList keys;
        for (const auto& arguments : spy) {
            keys << arguments.at(0).toString();
        }
        QCOMPARE(keys,
                 (QStringList{"excludedAppsFromTracking", "workingHoursSchedule", "timerReminderInterval"}));
    }

    // Four threads write 50 keys each, all distinct, so the file must end with exactly 4 × 50 =
    // 200 keys.
    void usableFromManyThreads() {
        std::atomic<int> lost = 0;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([this, t, &lost] {
                for (int i = 0; i < 50; ++i) {
                    const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                    m_store->setValue(key, i + 1);
                    // Also reads an unrelated getter at the same time. debugLoggingEnabled is
                    // false by default, so reading true counts as a lost value.
                    if (m_store->value(key).toInt() != i + 1 || m_store->debugLoggingEnabled()) {
                        ++lost;
                    }
                }
            });
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            // The 30-second wait turns a deadlock into a failure instead of a hang.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        QCOMPARE(lost.load(), 0);
        // A separate QSettings reads the file, so all 200 keys must have reached the disk, not
        // just the store's memory.
        const QSettings settings(path(), QSettings::IniFormat);
        QCOMPARE(settings.allKeys().size(), 200);
    }

    void scheduleTimesForThePickers_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<int>("startMinute");
        QTest::addColumn<int>("endHour");
        QTest::addColumn<int>("endMinute");
        QTest::newRow("08:30") << QTime(8, 30) << 8 << 30 << 8 << 30;
        QTest::newRow("seconds dropped") << QTime(23, 59, 59) << 23 << 59 << 23 << 59;
        // An invalid time sets 9:00 and 17:00 rather than keeping the starting 1:01 and 2:02.
        QTest::newRow("invalid time") << QTime() << 9 << 0 << 17 << 0;
    }

    void scheduleTimesForThePickers() {
        QFETCH(QTime, time);
        QFETCH(int, startHour);
        QFETCH(int, startMinute);
        QFETCH(int, endHour);
        QFETCH(int, endMinute);
        // Starts from values that no row expects, so a setter that changed nothing would show in
        // the comparison.
        WorkDaySchedule schedule = day(true, 1, 1, 2, 2);
        schedule.setStartTime(time);
        schedule.setEndTime(time);
        QCOMPARE(schedule, day(true, startHour, startMinute, endHour, endMinute));
        QCOMPARE(schedule.startTime(), QTime(startHour, startMinute));
        QCOMPARE(schedule.endTime(), QTime(endHour, endMinute));
    }

    void impossibleStoredTimeReadsAsNow() {
        FakeClock clock(QDateTime(kMonday, QTime(11, 22)));
        // Hour 25 and minute 61 cannot form a time, so both getters fall back to the fake clock's
        // 11:22.
        const WorkDaySchedule schedule = day(true, 25, 0, 17, 61);
        QCOMPARE(schedule.startTime(), QTime(11, 22));
        QCOMPARE(schedule.endTime(), QTime(11, 22));
    }
};

PENDLOW_TEST_MAIN(SettingsFileServiceTest)
#include "tst_SettingsFileService.moc"
