// The log: which levels are written while the debug switch is off or on, the line formats, masking
// of registered secrets, standard error, and logging from many threads.
#include "support/OutputCapture.h"
#include "support/TestMain.h"

#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/SettingsFileService.h"

#include <QMutex>
#include <QThread>

#include <optional>
#include <stdexcept>

namespace {
// One call captured from the test sink: level and category as passed, and the finished line text.
struct Line {
    Log::Level level;
    Log::Category category;
    QString text;
};

// An Error whose fixed description shows where Log::error places an error of the project's own
// type.
class PlanningFailure : public Error {
public:
    QString description() const override { return QStringLiteral("The server said no"); }
};

// An Error whose description the test chooses, so a secret can be planted inside it.
class ErrorCarrying : public Error {
public:
    explicit ErrorCarrying(QString text)
        : m_text(std::move(text)) {}
    QString description() const override { return m_text; }

private:
    QString m_text;
};
} // namespace

class LogTest : public QObject {
    Q_OBJECT

    QMutex m_mutex;
    // Appended by the sink from whichever thread logs, so every access takes m_mutex.
    QList<Line> m_lines;

    // Hands back everything captured so far and empties the list under the same lock, so each
    // check sees only the lines logged since the previous call.
    QList<Line> lines() {
        QMutexLocker locker(&m_mutex);
        return std::exchange(m_lines, {});
    }

private Q_SLOTS:
    // Runs before every test function: the debug switch starts off and a capturing sink replaces
    // normal output. The sink locks because one test logs from four threads at once.
    void init() {
        Log::setDebugEnabled(false);
        Log::setSinkForTesting([this](Log::Level level, Log::Category category, const QString& text) {
            QMutexLocker locker(&m_mutex);
            m_lines.append({level, category, text});
        });
    }

    // An empty function removes the sink, and leftover lines are dropped so the next test starts
    // from nothing.
    void cleanup() {
        Log::setSinkForTesting({});
        m_lines.clear();
    }

    // Expected level per call: info and debug are written only while the switch is on, warning is
    // written at error level either way, and error and notice are always written. For example,
    // "warning, switch off" expects one line at Level::error.
    void levels_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("debugLogging");
        QTest::addColumn<std::optional<Log::Level>>("written");
        const std::optional<Log::Level> none;
        QTest::newRow("info, switch off") << "info" << false << none;
        QTest::newRow("debug, switch off") << "debug" << false << none;
        QTest::newRow("info, switch on") << "info" << true << std::optional(Log::Level::info);
        QTest::newRow("debug, switch on") << "debug" << true << std::optional(Log::Level::debug);
        // Generates the six always-written rows, once with the switch off and once with it on.
        for (bool on : {false, true}) {
            const char* suffix = on ? ", switch on" : ", switch off";
            QTest::newRow(qPrintable(QStringLiteral("warning") + suffix))
                << "warning" << on << std::optional(Log::Level::error);
            QTest::newRow(qPrintable(QStringLiteral("error") + suffix))
                << "error" << on << std::optional(Log::Level::error);
            QTest::newRow(qPrintable(QStringLiteral("notice") + suffix))
                << "notice" << on << std::optional(Log::Level::notice);
        }
    }

    void levels() {
        QFETCH(QString, operation);
        QFETCH(bool, debugLogging);
        QFETCH(std::optional<Log::Level>, written);
        Log::setDebugEnabled(debugLogging);
        const QString message = QStringLiteral("fetch done");
        const auto category = Log::Category::timer;
        if (operation == "info") {
            Log::info(message, category);
        } else if (operation == "debug") {
            Log::debug(message, category);
        } else if (operation == "warning") {
            Log::warning(message, category);
        } else if (operation == "error") {
            Log::error(message, category);
        } else {
            Log::notice(message, category);
        }
        const QList<Line> got = lines();
        QCOMPARE(got.size(), written ? 1 : 0);
        if (written) {
            QCOMPARE(got[0].level, *written);
            QCOMPARE(got[0].category, category);
            // The sink receives the level and category separately, but the text already carries
            // the category prefix.
            QCOMPARE(got[0].text, QStringLiteral("[Timer] fetch done"));
        }
    }

    // The switch takes effect on the next call.
    void debugSwitchTakesEffectOnTheNextCall() {
        // "one" and "four" are dropped because the switch is off when they are logged. The info
        // line "three" gets through only because it is logged while the switch is on.
        Log::debug(QStringLiteral("one"), Log::Category::api);
        Log::setDebugEnabled(true);
        Log::debug(QStringLiteral("two"), Log::Category::api);
        Log::info(QStringLiteral("three"), Log::Category::api);
        Log::setDebugEnabled(false);
        Log::debug(QStringLiteral("four"), Log::Category::api);
        QStringList texts;
        for (const Line& line : lines()) {
            texts << line.text;
        }
        QCOMPARE(texts, (QStringList{"[API] two", "[API] three"}));
    }

    void errorForms_data() {
        QTest::addColumn<int>("cause"); // 0 none, 1 one of ours, 2 a standard exception
        QTest::addColumn<QString>("expected");
        // An error argument adds ": " and its text: description() for Error types, and what() for
        // a standard exception ("bad thing").
        QTest::newRow("without error") << 0 << "[API] Planning API error";
        QTest::newRow("with our error") << 1 << "[API] Planning API error: The server said no";
        QTest::newRow("with a standard exception") << 2 << "[API] Planning API error: bad thing";
    }

    void errorForms() {
        QFETCH(int, cause);
        QFETCH(QString, expected);
        const QString message = QStringLiteral("Planning API error");
        if (cause == 0) {
            Log::error(message, Log::Category::api);
        } else if (cause == 1) {
            Log::error(message, Log::Category::api, PlanningFailure());
        } else {
            Log::error(message, Log::Category::api, std::runtime_error("bad thing"));
        }
        const QList<Line> got = lines();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].level, Log::Level::error);
        QCOMPARE(got[0].text, expected);
    }

    // Lists every category with its raw name for a round trip both ways. The lookup is exact:
    // "api" in lower case and the empty string give no category.
    void categoryRawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<Log::Category>>("category");
        using C = Log::Category;
        const QList<std::pair<const char*, C>> all{{"API", C::api},
                                                   {"Timer", C::timer},
                                                   {"AppUsage", C::appUsage},
                                                   {"Accessibility", C::accessibility},
                                                   {"DeepContext", C::deepContext},
                                                   {"Storage", C::storage},
                                                   {"Keychain", C::keychain},
                                                   {"UI", C::ui},
                                                   {"Notification", C::notification},
                                                   {"General", C::general}};
        for (const auto& [raw, category] : all) {
            QTest::newRow(raw) << QString::fromLatin1(raw) << std::optional(category);
        }
        QTest::newRow("lower case") << "api" << std::optional<C>();
        QTest::newRow("empty") << "" << std::optional<C>();
    }

    void categoryRawValues() {
        QFETCH(QString, raw);
        QFETCH(std::optional<Log::Category>, category);
        QCOMPARE(Log::categoryFromRawValue(raw), category);
        if (category) {
            QCOMPARE(Log::rawValue(*category), raw);
        }
    }

    // The rows show which masking outcomes hold. A registered secret is replaced wherever it
    // occurs. Its first ten characters alone are masked ("ws01234567" of "ws0123456789abcdef"),
    // but its first seven are not ("zz01234"). Four characters are enough to register, three are
    // not. Of two secrets with a shared start, the full one is masked whole. Secrets that overlap
    // ("…-1234" and "1234-…") become a single "<redacted>".
    void registeredSecretsAreMasked_data() {
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole secret") << QStringList{"pk_81_QWERTYUIOP"} << "token pk_81_QWERTYUIOP sent"
                                      << "[Keychain] token <redacted> sent";
        QTest::newRow("every occurrence") << QStringList{"rt-4f9a2c"} << "rt-4f9a2c,rt-4f9a2c"
                                          << "[Keychain] <redacted>,<redacted>";
        QTest::newRow("first ten characters")
            << QStringList{"ws0123456789abcdef"} << "toolsWSToken = ws01234567"
            << "[Keychain] toolsWSToken = <redacted>";
        QTest::newRow("seven first characters stay") << QStringList{"zz0123456789abcdef"} << "id zz01234"
                                                     << "[Keychain] id zz01234";
        QTest::newRow("four characters") << QStringList{"k9!x"} << "key k9!x."
                                         << "[Keychain] key <redacted>.";
        QTest::newRow("three characters are not registered") << QStringList{"q7z"} << "q7z"
                                                             << "[Keychain] q7z";
        QTest::newRow("secrets sharing a start")
            << QStringList{"shared-start-AAAA", "shared-start-BBBBBB"} << "x shared-start-BBBBBB y"
            << "[Keychain] x <redacted> y";
        QTest::newRow("overlapping secrets")
            << QStringList{"overlap-one-1234", "1234-and-more"} << "overlap-one-1234-and-more!"
            << "[Keychain] <redacted>!";
    }

    void registeredSecretsAreMasked() {
        QFETCH(QStringList, secrets);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        for (const QString& secret : secrets) {
            Log::registerSecret(secret);
        }
        Log::notice(message, Log::Category::keychain);
        const QList<Line> got = lines();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].text, expected);
    }

    // Masking covers the error's description appended to the message, not only the message.
    void secretsInErrorDescriptionsAreMasked() {
        Log::registerSecret(QStringLiteral("sk-live-998877"));
        Log::error(QStringLiteral("Refresh failed"), Log::Category::api,
                   ErrorCarrying(QStringLiteral("invalid token sk-live-998877")));
        QCOMPARE(lines().value(0).text, QStringLiteral("[API] Refresh failed: invalid token <redacted>"));
    }

    void redactedStandIn() {
        QCOMPARE(Log::redacted(QString()), QStringLiteral("<none>"));
        QCOMPARE(Log::redacted(QStringLiteral("pk_1_abc")), QStringLiteral("<redacted>"));
    }

    void writesLevelAndLineToStandardError() {
        // With the sink removed, lines reach standard error as "level [Category] text", the
        // warning again written at level error.
        Log::setSinkForTesting({});
        OutputCapture capture(OutputCapture::Stream::standardError);
        Log::warning(QStringLiteral("disk full"), Log::Category::storage);
        Log::notice(QStringLiteral("started"), Log::Category::general);
        QCOMPARE(capture.text(), QStringLiteral("error [Storage] disk full\nnotice [General] started\n"));
    }

    // Console lines go out as they stand, whatever the debug switch, past the test sink, secrets masked.
    void consoleLinesAsTheyStand() {
        // Console lines get no level or category prefix but are still masked.
        Log::registerSecret(QStringLiteral("pk_77_CONSOLE0SECRET"));
        {
            OutputCapture capture;
            Log::console(QStringLiteral("\U0001F680 Using cached tasks (token pk_77_CONSOLE0SECRET)"));
            QCOMPARE(capture.text(), QStringLiteral("\U0001F680 Using cached tasks (token <redacted>)\n"));
        }
        OutputCapture capture(OutputCapture::Stream::standardError);
        Log::console(QStringLiteral("Pendlow is already running (process 42); this start ends here."),
                     Log::Stream::standardError);
        QCOMPARE(capture.text(),
                 QStringLiteral("Pendlow is already running (process 42); this start ends here.\n"));
        // The sink installed by init stays empty, so console output goes around it.
        QVERIFY(lines().isEmpty());
    }

    // Four threads write 250 distinct lines each. Finding exactly 1000 distinct texts shows that
    // none were lost, merged or cut. The switch is on so that debug lines are written at all.
    void linesFromManyThreadsArriveWhole() {
        Log::setDebugEnabled(true);
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < 250; ++i) {
                    Log::debug(QStringLiteral("thread %1 line %2").arg(t).arg(i), Log::Category::appUsage);
                }
            });
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(30000));
            // Each thread from QThread::create has no parent, so it is deleted here once wait()
            // reports it finished.
            delete thread;
        }
        QSet<QString> texts;
        for (const Line& line : lines()) {
            texts.insert(line.text);
        }
        QCOMPARE(texts.size(), 1000);
        // The last line of the last thread must be among those that arrived.
        QVERIFY(texts.contains(QStringLiteral("[AppUsage] thread 3 line 249")));
    }
};

PENDLOW_TEST_MAIN(LogTest)
#include "tst_Log.moc"
