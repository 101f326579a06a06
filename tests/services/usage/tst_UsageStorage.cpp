// Usage storage: day files in a folder, written in pieces with the bytes they always had, reading
// failures that name the file, quarantine of unreadable days, listing among foreign files, clean-up by
// retention and writes on the writer thread.
#include "support/TestMain.h"

#include "core/PrivateFile.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/CompactSessionList.h"
#include "services/usage/UsageDay.h"
#include "services/usage/UsageDayFile.h"
#include "services/usage/UsageDayWriter.h"
#include "services/usage/UsageStorageError.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TestData.h"
#include "support/UsageSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace usagesamples;

namespace {
// Opens with WriteOnly, which truncates an existing file, then writes the bytes. A failed open
// makes QVERIFY record the failure and return from this helper only, so the calling test goes on
// with no file written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// contents. The dangling-link row relies on this when it checks the outside path.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two back-to-back sessions, 09:00–09:30 and 09:30–10:00; only the first carries a task id and a
// capture with an address. Most tests use this as their standard day.
QList<AppUsageSession> twoSessions() {
    AppUsageSession first =
        session(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), at(QStringLiteral("09:00")),
                at(QStringLiteral("09:30")), QStringLiteral("t1"));
    first.addCapture(capture(QStringLiteral("Docs - Firefox"), at(QStringLiteral("09:05")),
                             QStringLiteral("https://example.org/docs")));
    const AppUsageSession second = session(QStringLiteral("code"), QStringLiteral("Code"),
                                           at(QStringLiteral("09:30")), at(QStringLiteral("10:00")));
    return {first, second};
}
// A day of every shape a file holds, the same every time: texts with quotes, backslashes, control
// characters and characters beyond ASCII (two- to four-byte UTF-8), sessions without an end, a task or
// a context, with an empty context, without captures, with only redacted ones (an empty list of
// titles), with titles of their own or an empty list of them and no captures, captures with any mix of
// address and e-mail fields; about 400 kB, so a save of it is written in several pieces.
QList<AppUsageSession> variedDay() {
    // Seven texts, reached through text() modulo seven. Index 4 is a null QString, so some fields
    // come out empty, and the 300-character entry makes some records long.
    const QStringList texts{
        onHeap("Plain title - Firefox"),
        onHeap("Caf\u00e9 \u2013 \u00dcn\u00efc\u00f6d\u00e9 \u2014 \u65e5\u672c\u8a9e \U0001F600"),
        onHeap("Quote \" backslash \\ slash / end"),
        onHeap("line\nbreak\ttab\rreturn \x01\x1f\x7f end"),
        QString(),
        onHeap("https://example.org/a?b=c&d=\"e\"#f"),
        onHeap("x").repeated(300),
    };
    // The 750 ms in the start time makes every derived time carry milliseconds, so the fixture
    // also pins how fractions of a second are written.
    const QDateTime start(QDate(2025, 3, 14), QTime(6, 0, 0, 750), Qt::UTC);
    // Wraps the index, e.g. text(9) is texts[2] and text(11) is texts[4], the null string.
    const auto text = [&texts](int index) { return texts[index % texts.size()]; };
    // Each counter value gives a distinct id: the number is added to the first field, and its low
    // and high bytes fill the last two bytes.
    const auto id = [](uint number) {
        return QUuid(0x0f8fad5bu + number, 0xd9cb, 0x469f, 0xa1, 0x65, 0x70, 0x86, 0x77, 0x28, uchar(number),
                     uchar(number >> 8));
    };
    QList<AppUsageSession> sessions;
    uint ids = 0;
    // Sessions start 61 s apart. The moduli below (3, 4, 5, 6, 7, 8, 9, 11, 13) overlap in
    // differing ways, so the 400 sessions cover the combinations the fixture must hold.
    for (int i = 0; i < 400; ++i) {
        AppUsageSession session;
        session.id = id(ids++);
        // Every fifth session gets the same app id; the rest take a text two steps ahead, e.g. i=1
        // takes texts[3] with its control characters.
        session.appId = i % 5 == 0 ? onHeap("org.mozilla.firefox") : text(i + 2);
        session.appName = text(i);
        session.startTime = start.addSecs(i * 61);
        // Every seventh session has no end. Otherwise the end is 45.999 s after its own start: for
        // i=1, 06:00:00.750 + 106999 ms gives 06:01:47.749.
        if (i % 7 != 0) {
            session.endTime = start.addMSecs(i * 61000 + 45999);
        }
        // No task when i is a multiple of 3. When i%6 is 1 the task is a text, e.g. i=1 takes
        // texts[2]; otherwise it is the fixed id.
        if (i % 3 != 0) {
            session.clickUpTaskId = i % 6 == 1 ? text(i + 1) : onHeap("86abc");
        }
        // Zero to five captures, one more for each step of i%6.
        for (int j = 0; j < i % 6; ++j) {
            WindowTitleCapture capture;
            capture.id = id(ids++);
            // A title is replaced by the redaction marker when (i+j)%9 is 0. Sessions with i%6
            // equal to 1 mark every capture redacted yet keep the real title, so the flag and the
            // title vary independently.
            capture.title = (i + j) % 9 == 0 ? onHeap("[Redacted]") : text(i + j);
            capture.isRedacted = (i + j) % 9 == 0 || i % 6 == 1;
            // Captures fall 3.5 s apart from the session start.
            capture.capturedAt = session.startTime.addMSecs(j * 3500);
            // Only even-numbered captures get an address.
            if (j % 2 == 0) {
                capture.url = text(i + j + 5);
            }
            // E-mail fields appear when (i+j)%4 is 1. Within that case the sender is absent for
            // j%3==0 and the mailbox for even j, so all four presence mixes occur.
            if ((i + j) % 4 == 1) {
                capture.emailSubject = text(i + j + 1);
                capture.emailSender = j % 3 == 0 ? std::nullopt : std::optional(text(i + 3));
                capture.emailMailbox = j % 2 == 0 ? std::nullopt : std::optional(text(i + 4));
            }
            session.addCapture(capture);
        }
        // i%11==5 gives the session titles of its own besides its captures. Otherwise, i%13==6
        // (e.g. i=6) empties both lists, making a session with no captures and an empty title
        // list.
        if (i % 11 == 5) {
            session.windowTitles = QStringList{text(i + 6), onHeap("own title")};
        } else if (i % 13 == 6) {
            session.windowCaptures.clear();
            session.windowTitles = QStringList();
        }
        // Only when i%4 is 2 is a context set. i%8==2 takes a text (i=2 takes texts[5]); the rest
        // get an empty string (i=6), which is distinct from no context at all.
        if (i % 4 == 2) {
            session.projectContext = i % 8 == 2 ? text(i + 3) : QString();
        }
        sessions.append(session);
    }
    return sessions;
}
} // namespace

// Each test builds its own storage service on a folder under one temporary root that lives as long
// as the test object.
class UsageStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Only a path: nothing here creates the folder, so tests can check whether the service made
    // it.
    QString folder() const { return m_root.path() + QStringLiteral("/Pendlow/usage"); }

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    // QtTest calls init before every test function and every data row, so each starts with no
    // usage folder. Anything written beside the folder in the temporary root is not cleared by
    // this.
    void init() { QDir(folder()).removeRecursively(); }

    // Round trip of one day, then shows that later saves replace the whole file and that an empty
    // save still leaves a file.
    void savesAndLoadsADay() {
        AppUsageStorageService storage(folder());
        const QList<AppUsageSession> sessions = twoSessions();
        storage.save(sessions, day());
        QCOMPARE(storage.filePath(day()), folder() + QStringLiteral("/2025-03-14.json"));
        // The date comes before the sessions and the JSON is compact, with no spaces.
        QVERIFY(readFile(storage.filePath(day())).startsWith("{\"date\":\"2025-03-14\",\"sessions\":[{"));
        QCOMPARE(storage.load(day()), sessions);
        // A later save replaces the file as a whole.
        storage.save({sessions[1]}, day());
        QCOMPARE(storage.load(day()), QList<AppUsageSession>{sessions[1]});
        // An empty list still writes a day file with an empty sessions array; it does not delete
        // the file.
        storage.save({}, day());
        QCOMPARE(readFile(storage.filePath(day())), QByteArray("{\"date\":\"2025-03-14\",\"sessions\":[]}"));
        // The folder holds only the day file: no temporary or leftover files from the three saves.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("2025-03-14.json")});
    }

    // The day file as it was written whole before it was written in pieces: the same bytes, from the
    // records or the tracker's compact form, on this thread or the writer's.
    void savesWriteTheDayFileAsBefore_data() {
        // way picks the route: 0 and 1 write from records, 2 and 3 from the compact list, and the
        // odd values go through the writer thread.
        QTest::addColumn<int>("way");
        QTest::newRow("records") << 0;
        QTest::newRow("records on the writer thread") << 1;
        QTest::newRow("compact list") << 2;
        QTest::newRow("compact list on the writer thread (the periodic save)") << 3;
    }
    // Each route must produce the stored fixture byte for byte.
    void savesWriteTheDayFileAsBefore() {
        QFETCH(int, way);
        const QByteArray expected = fixture(QStringLiteral("varied-day.json"));
        const QList<AppUsageSession> sessions = variedDay();
        const CompactSessionList compact(sessions);
        const QString date = onHeap("2025-03-14");
        AppUsageStorageService storage(folder());
        // Something to replace, longer than the day.
        storage.save(sessions + sessions, day());
        // The callbacks passed are empty, so the context only has to outlive the call.
        QObject context;
        switch (way) {
        case 0:
            storage.save(sessions, day());
            break;
        case 1:
            storage.saveInBackground(sessions, day(), &context, {});
            break;
        case 2:
            // This lambda captures by reference. The background form below captures compact and
            // date by value, so the lambda it hands on holds its own copies.
            storage.saveEncoded([&](const PrivateFile::Sink& write) { compact.writeDayFile(date, write); },
                                day());
            break;
        default:
            storage.saveEncodedInBackground(
                [compact, date](const PrivateFile::Sink& write) { compact.writeDayFile(date, write); }, day(),
                &context, {});
        }
        // Makes the background rows finish before the file is read; after the synchronous rows it
        // has nothing to wait for.
        storage.waitForWrites();
        QCOMPARE(readFile(storage.filePath(day())), expected);
    }

    // Where the pieces end changes no byte, and no piece is much larger than asked: the file is never
    // whole in memory.
    void theDayIsHandedOnInPiecesOfTheSizeAsked() {
        const QByteArray expected = fixture(QStringLiteral("varied-day.json"));
        const UsageDayFile day{onHeap("2025-03-14"), variedDay()};
        const CompactSessionList compact(day.sessions);
        // Sizes run from a single byte to 1 GiB, far beyond the file, where the pieces must still
        // join to the same bytes.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096),
                                      UsageDayWriter::defaultPieceBytes, qsizetype(1) << 30}) {
            for (const bool fromCompact : {false, true}) {
                QByteArray joined;
                qsizetype largest = 0;
                qsizetype pieces = 0;
                // Joins what it is handed and records the largest piece and the number of pieces.
                const auto sink = [&](QByteArrayView bytes) {
                    joined.append(bytes);
                    largest = std::max(largest, bytes.size());
                    ++pieces;
                };
                if (fromCompact) {
                    // The compact writer returns the number of sessions written; the record writer
                    // below returns the number of bytes.
                    QCOMPARE(compact.writeDayFile(day.date, sink, std::nullopt, piece), day.sessions.size());
                } else {
                    QCOMPARE(day.write(sink, piece), qint64(expected.size()));
                }
                QCOMPARE(joined, expected);
                // A piece ends at the first record that fills it: the longest record here is under 2 kB.
                QVERIFY2(largest < piece + 2048, qPrintable(QString::number(largest)));
                // Pieces cannot average more than piece+2048 bytes: with 4096-byte pieces the
                // roughly 400 kB file needs at least about 65. With 1 GiB pieces the bound is 0.
                QVERIFY(pieces >= expected.size() / (piece + 2048));
            }
        }
    }

    // Reading or deleting a day that was never written is no error and leaves no folder behind.
    // After deleteData, deleteAllData and availableDates have run, the folder exists.
    void loadWithoutAFolderCreatesNothing() {
        AppUsageStorageService storage(folder());
        QCOMPARE(storage.load(day()), QList<AppUsageSession>());
        QVERIFY(!QFileInfo::exists(folder()));
        storage.deleteData(day()); // nothing to delete is no error
        storage.deleteAllData();
        QCOMPARE(storage.availableDates(), QList<QDate>());
        QVERIFY(QFileInfo(folder()).isDir());
    }

    // Kinds are stored as int so the data column needs no registered enum type.
    void unreadableFilesFailNamingTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::newRow("garbage") << QByteArray("not json at all")
                                 << int(UsageStorageError::Kind::undecodable);
        QTest::newRow("truncated") << QByteArray("{\"date\":\"2025-03-14\",\"sessions\":[{\"id\":")
                                   << int(UsageStorageError::Kind::undecodable);
        QTest::newRow("wrong type") << QByteArray("{\"date\":\"2025-03-14\",\"sessions\":{}}")
                                    << int(UsageStorageError::Kind::undecodable);
        // One byte over the limit. It starts with "{}" followed by spaces, which parses as JSON,
        // so only the size can reject it.
        QByteArray huge(AppUsageStorageService::maximumFileSize + 1, ' ');
        huge.replace(0, 2, "{}");
        QTest::newRow("too large") << huge << int(UsageStorageError::Kind::tooLarge);
    }

    void unreadableFilesFailNamingTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        AppUsageStorageService storage(folder());
        // writeFile does not make folders, so the folder must exist first.
        storage.ensureDirectoryExists();
        writeFile(storage.filePath(day()), bytes);
        try {
            storage.load(day());
            QFAIL("loaded an unreadable file");
        } catch (const UsageStorageError& error) {
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.path(), storage.filePath(day()));
            QVERIFY2(error.description().contains(storage.filePath(day())), qPrintable(error.description()));
        }
        // A failed load leaves the file as it was. Moving it aside is left to the next save.
        QCOMPARE(readFile(storage.filePath(day())).size(), bytes.size()); // untouched
    }

    void anUnreadableDayIsMovedAsideBeforeItIsWritten() {
        // The fake clock fixes the seconds that go into the aside name.
        const FakeClock clock(at(QStringLiteral("12:00")));
        const QByteArray damaged = "{\"date\":\"2025-03-14\",\"sessions\":[{\"id\":\"truncated";
        AppUsageStorageService storage(folder());
        storage.ensureDirectoryExists();
        writeFile(storage.filePath(day()), damaged);
        // The load must fail before the save, so the storage already knows the day is unreadable.
        QVERIFY_THROWS_EXCEPTION(UsageStorageError, storage.load(day()));

        LogCapture log;
        const QList<AppUsageSession> fresh = twoSessions();
        // The save moves the damaged file to name.corrupt-<epoch seconds> and then writes the
        // fresh day. The log names that path once.
        storage.save(fresh, day());
        const QString aside = storage.filePath(day()) + QStringLiteral(".corrupt-") +
                              QString::number(clock.now().toSecsSinceEpoch());
        QCOMPARE(readFile(aside), damaged);
        QCOMPARE(storage.load(day()), fresh);
        QCOMPARE(log.count(aside), 1);
        // Only the first save of the day moves a file aside.
        storage.save(fresh, day());
        // The day file and the single aside file.
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
    }

    // A second instance has loaded nothing, yet its first save still checks the existing file and
    // moves it aside instead of overwriting it.
    void aDayNeverLoadedIsCheckedBeforeTheFirstSave() {
        const FakeClock clock(at(QStringLiteral("12:00")));
        const QByteArray damaged = "\x00\x01garbage";
        {
            AppUsageStorageService writer(folder());
            writer.ensureDirectoryExists();
            writeFile(writer.filePath(day()), damaged);
        }
        AppUsageStorageService storage(folder()); // a new process: nothing loaded yet
        storage.save(twoSessions(), day());
        QCOMPARE(readFile(storage.filePath(day()) + QStringLiteral(".corrupt-") +
                          QString::number(clock.now().toSecsSinceEpoch())),
                 damaged);

        // A readable day written by an earlier run is simply replaced.
        AppUsageStorageService again(folder());
        again.save({}, day());
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
    }

    // Only regular files named as a real date plus .json are listed. The rest are left out: the
    // backup, the aside file, month 13, a one-digit day and the leading dot.
    void listsOnlyDayFilesNewestFirst() {
        AppUsageStorageService storage(folder());
        storage.ensureDirectoryExists();
        for (const char* name : {"2025-03-14.json", "2025-03-02.json", "2025-03-10.json", "2025-03-14.bak",
                                 "2025-03-09.json.corrupt-1741950000", "notes.txt", "2025-13-01.json",
                                 "2025-03-1.json", ".2025-03-08.json"}) {
            writeFile(folder() + QLatin1Char('/') + QLatin1String(name), "{}");
        }
        // A folder with a day's name is not listed either.
        QDir(folder()).mkdir(QStringLiteral("2025-03-05.json"));
        // Newest first, not in the order the files were made.
        QCOMPARE(storage.availableDates(),
                 (QList<QDate>{QDate(2025, 3, 14), QDate(2025, 3, 10), QDate(2025, 3, 2)}));
    }

    // The clock stands at 2025-03-31 15:00. Only plain day files are removed: the aside file from
    // 02-28, the backup and notes.txt stay at every setting.
    void cleanupByRetention_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("left");
        const QString today = QStringLiteral("2025-03-31.json");
        // 30 days reaches back to 03-02, so the 02-27 and 03-01 day files go.
        QTest::newRow("30 days keeps today and the 29 before")
            << 30
            << QStringList{QStringLiteral("2025-02-28.json.corrupt-1"),
                           QStringLiteral("2025-03-01.json.bak"),
                           QStringLiteral("2025-03-02.json"),
                           QStringLiteral("2025-03-30.json"),
                           today,
                           QStringLiteral("notes.txt")};
        // A negative setting behaves as 30 and leaves the same files.
        QTest::newRow("negative means 30") << -5
                                           << QStringList{QStringLiteral("2025-02-28.json.corrupt-1"),
                                                          QStringLiteral("2025-03-01.json.bak"),
                                                          QStringLiteral("2025-03-02.json"),
                                                          QStringLiteral("2025-03-30.json"),
                                                          today,
                                                          QStringLiteral("notes.txt")};
        // 0 and 1 both keep only today's file and remove 03-30 as well.
        QTest::newRow("0 keeps today")
            << 0
            << QStringList{QStringLiteral("2025-02-28.json.corrupt-1"), QStringLiteral("2025-03-01.json.bak"),
                           today, QStringLiteral("notes.txt")};
        QTest::newRow("1 keeps only today (yesterday began before 15:00 yesterday)")
            << 1
            << QStringList{QStringLiteral("2025-02-28.json.corrupt-1"), QStringLiteral("2025-03-01.json.bak"),
                           today, QStringLiteral("notes.txt")};
    }

    void cleanupByRetention() {
        QFETCH(int, days);
        QFETCH(QStringList, left);
        const FakeClock clock(QDateTime(QDate(2025, 3, 31), QTime(15, 0)));
        AppUsageStorageService storage(folder());
        storage.ensureDirectoryExists();
        for (const char* name :
             {"2025-02-27.json", "2025-03-01.json", "2025-03-02.json", "2025-03-30.json", "2025-03-31.json",
              "2025-03-01.json.bak", "2025-02-28.json.corrupt-1", "notes.txt"}) {
            writeFile(folder() + QLatin1Char('/') + QLatin1String(name), "{}");
        }
        storage.cleanup(days);
        // Sorted by name so the order matches the rows: digits sort before "n".
        QStringList files = QDir(folder()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, left);
    }

    // Deleting one day leaves the other. deleteAllData removes the folder itself, and the next
    // save makes it again.
    void deletesOneDayOrEverything() {
        AppUsageStorageService storage(folder());
        storage.save(twoSessions(), day());
        storage.save({}, day().addDays(1));
        storage.deleteData(day());
        QCOMPARE(storage.availableDates(), QList<QDate>{day().addDays(1)});
        storage.deleteAllData();
        QVERIFY(!QFileInfo::exists(folder()));
        storage.save({}, day()); // the next save makes the folder again
        QCOMPARE(storage.availableDates(), QList<QDate>{day()});
    }

    // Writes on the writer thread end in the order asked, report their end on the caller's thread,
    // and every other member waits for them: a read sees the last one, a delete is not undone.
    void backgroundWritesKeepTheirOrderAndAreWaitedFor() {
        AppUsageStorageService storage(folder());
        QObject context;
        // Shared so every copy of the callback appends to one list that outlives the calls.
        auto ends = std::make_shared<QList<std::optional<UsageStorageError>>>();
        const QThread* caller = QThread::currentThread();
        bool otherThread = false;
        auto done = [ends, caller, &otherThread](const std::optional<UsageStorageError>& error) {
            // Notes whether any report arrived off the calling thread.
            otherThread = otherThread || QThread::currentThread() != caller;
            ends->append(error);
        };
        const QList<AppUsageSession> sessions = twoSessions();
        storage.saveInBackground(sessions.mid(0, 1), day(), &context, done);
        storage.saveInBackground(sessions, day(), &context, done);
        // The load waits for both queued writes and sees the second, fuller one, not the first.
        QCOMPARE(storage.load(day()), sessions);
        // QTRY_COMPARE runs the event loop, which delivers the reports posted back to this thread.
        QTRY_COMPARE(ends->size(), 2);
        QVERIFY(!ends->at(0) && !ends->at(1));
        QVERIFY(!otherThread);

        storage.saveInBackground(sessions, day().addDays(1), &context, done);
        // The delete waits for the queued save, so the file is gone afterwards and is not written
        // again behind it.
        storage.deleteData(day().addDays(1));
        QVERIFY(!QFileInfo::exists(storage.filePath(day().addDays(1))));
        storage.saveInBackground(sessions, day().addDays(1), &context, done);
        // Same for the whole folder: the pending save does not bring it back.
        storage.deleteAllData();
        QVERIFY(!QFileInfo::exists(folder()));
    }

    // A write that fails on the writer thread reports its error, naming the file; nothing is called
    // once the context is gone.
    void aFailedBackgroundWriteIsReported() {
        AppUsageStorageService storage(folder());
        storage.save(twoSessions(), day());
        // The day's file becomes a folder that holds something: the rename into place fails.
        const QString path = storage.filePath(day());
        QVERIFY(QFile::remove(path));
        // A non-empty folder cannot be replaced by a rename, so the save fails at the step that
        // puts the file in place.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));

        auto ends = std::make_shared<QList<std::optional<UsageStorageError>>>();
        auto done = [ends](const std::optional<UsageStorageError>& error) { ends->append(error); };
        // Held in a unique_ptr so it can be destroyed before the second report is delivered.
        auto context = std::make_unique<QObject>();
        storage.saveInBackground(twoSessions(), day(), context.get(), done);
        QTRY_COMPARE(ends->size(), 1);
        QVERIFY(ends->at(0).has_value());
        QCOMPARE(ends->at(0)->kind(), UsageStorageError::Kind::unwritable);
        QCOMPARE(ends->at(0)->path(), path);

        // This write fails too, but its report must never arrive.
        storage.saveInBackground(twoSessions(), day(), context.get(), done);
        storage.waitForWrites();
        // The write has ended; the context is destroyed before its report can be delivered.
        context.reset();
        // Delivers anything still queued; the count staying at 1 shows that no report went to the
        // destroyed context.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ends->size(), 1);
    }

    // A FIFO in the day's place would block an open() for good: it is refused at once, kept aside by
    // the next save, and the day is written anew.
    void aFifoInPlaceOfTheDayIsRefusedWithoutBlocking() {
        AppUsageStorageService storage(folder());
        storage.ensureDirectoryExists();
        const QString path = storage.filePath(day());
        // mkfifo returns 0 on success. The FIFO is made with owner-only read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        try {
            storage.load(day());
            QFAIL("a FIFO was read as a day");
        } catch (const UsageStorageError& error) {
            // Reported as unreadable rather than undecodable, and without waiting on the FIFO.
            QCOMPARE(error.kind(), UsageStorageError::Kind::unreadable);
            QCOMPARE(error.path(), path);
        }
        const QList<AppUsageSession> sessions = twoSessions();
        storage.save(sessions, day());
        // The save moved the FIFO aside and put a regular file in its place.
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(storage.load(day()), sessions);
        // 0x0077 covers the group and other bits of QFileDevice::Permissions; the new day file has
        // none of them.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // A link at the day's path that leads out of the usage folder is never written through, so it is
    // no day to go on with: not read, moved aside (the link itself) at the first save, the day recorded
    // anew, the reason in the log.
    void aLinkOutOfTheFolderIsMovedAside_data() {
        QTest::addColumn<QByteArray>("outsideBytes"); // empty: the link dangles
        QTest::addColumn<bool>("loadedBefore");
        const QByteArray readableDay = "{\"date\":\"2025-03-14\",\"sessions\":[]}";
        QTest::newRow("to a readable day, loaded first") << readableDay << true;
        QTest::newRow("to a readable day, never loaded") << readableDay << false;
        // The dangling case is only run after a failed load.
        QTest::newRow("dangling") << QByteArray() << true;
    }

    void aLinkOutOfTheFolderIsMovedAside() {
        QFETCH(QByteArray, outsideBytes);
        QFETCH(bool, loadedBefore);
        const FakeClock clock(at(QStringLiteral("12:00")));
        AppUsageStorageService storage(folder());
        storage.ensureDirectoryExists();
        // The outside file lives beside the usage folder, which init does not clear, so any copy
        // from an earlier row is removed first.
        const QString outside = m_root.path() + QStringLiteral("/elsewhere.json");
        QFile::remove(outside);
        if (!outsideBytes.isEmpty()) {
            writeFile(outside, outsideBytes);
        }
        const QString path = storage.filePath(day());
        // Makes a symbolic link at the day's path pointing at the outside file.
        QVERIFY(QFile::link(outside, path));
        if (loadedBefore) {
            try {
                storage.load(day());
                QFAIL("a link out of the folder was read as a day");
            } catch (const UsageStorageError& error) {
                QCOMPARE(error.kind(), UsageStorageError::Kind::unreadable);
                QCOMPARE(error.path(), path);
            }
        }

        LogCapture log;
        const QList<AppUsageSession> sessions = twoSessions();
        storage.save(sessions, day());
        const QString aside =
            path + QStringLiteral(".corrupt-") + QString::number(clock.now().toSecsSinceEpoch());
        // The link itself was moved and still points at the same target.
        QVERIFY(QFileInfo(aside).isSymLink());
        QCOMPARE(QFileInfo(aside).symLinkTarget(), outside);
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(storage.load(day()), sessions);
        // Nothing went through the link.
        QCOMPARE(QFileInfo::exists(outside), !outsideBytes.isEmpty());
        QCOMPARE(readFile(outside), outsideBytes);
        // Exactly one error line, naming the aside path and the reason.
        const QStringList warnings = log.lines(Log::Level::error);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(aside) && warnings[0].contains(QStringLiteral("link that leads out")),
                 qPrintable(warnings[0]));
    }

    void aFolderThatCannotBeMadeIsReported() {
        // A regular file where a folder is needed, so the usage folder cannot be made below it.
        const QString blocker = m_root.path() + QStringLiteral("/blocker");
        writeFile(blocker, "file, not folder");
        AppUsageStorageService storage(blocker + QStringLiteral("/usage"));
        QVERIFY_THROWS_EXCEPTION(UsageStorageError, storage.save({}, day()));
        // A load still returns an empty day, because there is no folder to read.
        QCOMPARE(storage.load(day()), QList<AppUsageSession>());
    }
};

PENDLOW_TEST_MAIN(UsageStorage)
#include "tst_UsageStorage.moc"
