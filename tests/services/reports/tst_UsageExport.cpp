// The export texts: golden texts of a sample day, the empty day, CSV cells (quoting and the formula
// guard), the percentages of the summary, and the long date without its weekday.
#include "support/ExportSamples.h"
#include "support/FakeClock.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"
#include "support/UsageSamples.h"

#include "services/reports/CsvReportWriter.h"
#include "services/reports/MarkdownReportWriter.h"
#include "services/reports/TextReportWriter.h"
#include "services/reports/UsageExport.h"
#include "services/usage/ActivityGrouping.h"
#include "services/usage/UsageText.h"

#include <QLocale>

#include <functional>

using namespace usagesamples;

namespace {
// A text of the export dialog: a quick copy of UsageExport or a whole-day format's writer.
using Builder = std::function<QString(const UsageExport&, const DailyUsageSummary&)>;

// The CSV writer needs no grouping, so the exporter argument is ignored; this only fits the writer
// to the Builder signature.
QString csvOf(const UsageExport&, const DailyUsageSummary& summary) {
    return CsvReportWriter().write(summary);
}

// Golden fixtures are read as UTF-8.
QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

} // namespace

class UsageExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    // Each row pairs one of the dialog's texts with the golden file holding its expected output
    // for the sample day.
    void sampleDay_data() {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<QString>("golden");
        QTest::newRow("csv") << Builder(&csvOf) << "day.csv";
        QTest::newRow("timeline") << Builder(&UsageExport::timelineText) << "day-timeline.txt";
        QTest::newRow("by task") << Builder(&UsageExport::byTaskText) << "day-tasks.txt";
        QTest::newRow("summary") << Builder(&UsageExport::summaryText) << "day-summary.txt";
    }

    void sampleDay() {
        QFETCH(Builder, builder);
        QFETCH(QString, golden);
        // The clock is pinned to the samples' moment, so an open session in the sample day ends at
        // the same time in every run.
        const FakeClock clock(exportsamples::now());
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        exportsamples::compareText(builder(exporter, exportsamples::day()), text(fixture(golden)));
    }

    // An open session runs to the moment the text is built.
    void openSessionEndsNow() {
        FakeClock clock(exportsamples::now());
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        const DailyUsageSummary day = exportsamples::day();
        // The open session started at 11:50 now ends at 13:05:30: 75 whole minutes in the CSV, the
        // seconds dropped from its end time, and 1h 15m in the task text.
        clock.set(at(QStringLiteral("13:05:30")));
        QVERIFY(CsvReportWriter().write(day).endsWith(u"2025-03-14,11:50,13:05,75,Slack,86c2,general | Acme,"
                                                      u"general | Acme - Slack,Yes\n"));
        QVERIFY(exporter.byTaskText(day).contains(u"\u2713 86c2: 1h 15m\n  Apps: Slack\n  Context: general | "
                                                  u"Acme\n  Time: 11:50 - 13:05\n"));
    }

    // exportText with a whole-day format gives exactly what that format's writer gives for the
    // same day and grouping.
    void wholeDayFormats() {
        const FakeClock clock(exportsamples::now());
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        const DailyUsageSummary day = exportsamples::day();
        QCOMPARE(exporter.exportText(ExportFormat::markdown, day), MarkdownReportWriter(grouping).write(day));
        QCOMPARE(exporter.exportText(ExportFormat::plainText, day), TextReportWriter(grouping).write(day));
        QCOMPARE(exporter.exportText(ExportFormat::csv, day), CsvReportWriter().write(day));
    }

    // The texts read the summary's kept index: once its sessions change (a title changed in place, a
    // session added), the next text is that of the changed day, not of the day first read.
    void textsFollowChangedSessions_data() {
        QTest::addColumn<QString>("text");
        // One row per text; the build lambda below picks the call from the row's name.
        for (const char* text : {"markdown", "plain text", "csv", "timeline", "by task"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }

    void textsFollowChangedSessions() {
        QFETCH(QString, text);
        const FakeClock clock(exportsamples::now());
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        auto build = [&](const DailyUsageSummary& summary) {
            if (text == u"markdown") {
                return exporter.exportText(ExportFormat::markdown, summary);
            }
            if (text == u"plain text") {
                return exporter.exportText(ExportFormat::plainText, summary);
            }
            if (text == u"csv") {
                return CsvReportWriter().write(summary);
            }
            return text == u"timeline" ? exporter.timelineText(summary) : exporter.byTaskText(summary);
        };
        // A summary of the same sessions that has never been read.
        auto unread = [](const DailyUsageSummary& summary) {
            // Rebuilt from its fields, the copy holds the same sessions but none of the original's
            // kept index, so its texts are built from scratch.
            return DailyUsageSummary{summary.date, summary.sessions, summary.filterStart, summary.filterEnd};
        };

        DailyUsageSummary day = exportsamples::day();
        const QString first = build(day);
        // The title changes in place in the same summary object, which has already been read once.
        day.sessions[0].windowCaptures[0].title = onHeap(u"deploy.sh - Terminal");
        const QString renamed = build(day);
        QVERIFY(renamed != first);
        QVERIFY(renamed.contains(u"deploy.sh"));
        // The changed day's text must equal that of a never-read copy of it, not only differ from
        // the first text.
        exportsamples::compareText(renamed, build(unread(day)));

        // A session added after the first read, with its own task id and a window capture, must
        // also appear.
        AppUsageSession late =
            session(onHeap(u"org.gnome.gedit"), onHeap(u"Text Editor"), at(QStringLiteral("12:00")),
                    at(QStringLiteral("12:20")), onHeap(u"86c9"));
        late.addCapture(capture(onHeap(u"todo.txt - Text Editor")));
        day.sessions.append(late);
        const QString added = build(day);
        QVERIFY(added.contains(u"todo.txt"));
        exportsamples::compareText(added, build(unread(day)));
    }

    void emptyDay_data() {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<QString>("expected");
        const QString rule(40, u'=');
        // An empty day's CSV is only the header row of the nine columns.
        QTest::newRow("csv") << Builder(&csvOf)
                             << "Date,Start Time,End Time,Duration (min),App,Task ID,Primary Context,"
                                "Window Titles,Tracked\n";
        // Timeline and task texts with no sessions are a heading with the long date, a
        // 40-character rule and a blank line.
        QTest::newRow("timeline") << Builder(&UsageExport::timelineText)
                                  << "TIMELINE - 14 March 2025\n" + rule + "\n\n";
        QTest::newRow("by task") << Builder(&UsageExport::byTaskText)
                                 << "BY TASK - 14 March 2025\n" + rule + "\n\n";
        // The summary of an empty day shows zero durations as <1m and 0 of 0 as 0%, and ends with
        // an empty APPS list.
        QTest::newRow("summary") << Builder(&UsageExport::summaryText)
                                 << "APP USAGE SUMMARY\n" + rule +
                                        "\n\nDate:      14 March 2025\nTotal:     <1m\nTracked:   <1m (0%)\n"
                                        "Untracked: <1m\n\nAPPS\n--------------------\n";
    }

    void emptyDay() {
        QFETCH(Builder, builder);
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        // No clock is set up: with no sessions nothing runs to now.
        QTEST(builder(exporter, DailyUsageSummary{day(), {}, std::nullopt, std::nullopt}), "expected");
    }

    // The tracked share is cut to a whole number, an application's share rounded: 2 h 59 min 59 s of
    // 4 h is 74 %, an application with 74.6 % shows 75 %.
    void percentagesTruncateAndRound() {
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        const QDateTime start = at(QStringLiteral("08:00"));
        // Editor runs 2h 59m 2.4s and Chat 56.6s, both with task t1, so tracked is 2h 59m 59s;
        // Mail has no task and runs 1h 0m 1s; the total is exactly 4h.
        const QList<AppUsageSession> sessions{
            session(onHeap(u"a.editor"), onHeap(u"Editor"), start, start.addMSecs(10'742'400), onHeap(u"t1")),
            session(onHeap(u"a.chat"), onHeap(u"Chat"), start, start.addMSecs(56'600), onHeap(u"t1")),
            session(onHeap(u"a.mail"), onHeap(u"Mail"), start, start.addSecs(3601))};
        const QString summary =
            exporter.summaryText(DailyUsageSummary{day(), sessions, std::nullopt, std::nullopt});
        // 10,799,000 of 14,400,000 ms is 74.99%, cut to 74; the untracked hour's extra second is
        // dropped from the text.
        QVERIFY2(summary.contains(u"\nTotal:     4h 0m\nTracked:   2h 59m (74%)\nUntracked: 1h 0m\n"),
                 qPrintable(summary));
        // Editor's 10,742,400 ms is 74.6%, rounded to 75; Mail's 25.007% gives 25 and Chat's 0.39%
        // gives 0; applications are listed longest first.
        QVERIFY2(summary.endsWith(u"\nEditor: 2h 59m (75%)\nMail: 1h 0m (25%)\nChat: <1m (0%)\n"),
                 qPrintable(summary));
    }

    // A cell is quoted when it holds a comma, a double quote, a line feed or a carriage return,
    // with inner quotes doubled; a single quote goes in front when the first character is =, +, -,
    // @, a tab or a carriage return.
    void csvField_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Firefox"
                               << "Firefox";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "one\ntwo"
                                   << "\"one\ntwo\"";
        QTest::newRow("carriage return inside") << "one\rtwo"
                                                << "\"one\rtwo\"";
        // Semicolons and single quotes need neither quoting nor the guard.
        QTest::newRow("semicolon and quote inside") << "x'; y"
                                                    << "x'; y";
        QTest::newRow("equals") << "=SUM(A1:A9)"
                                << "'=SUM(A1:A9)";
        QTest::newRow("plus") << "+1 555"
                              << "'+1 555";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(1)"
                            << "'@SUM(1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        // The carriage return both triggers the guard and forces quoting, so the quote sits inside
        // the double quotes.
        QTest::newRow("leading carriage return") << "\r=1"
                                                 << "\"'\r=1\"";
        QTest::newRow("formula with comma and quote") << "=HYPERLINK(\"http://x\",\"y\")"
                                                      << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        // Only the first character decides the guard: a sign later on, or after a leading blank,
        // is left alone.
        QTest::newRow("formula sign later") << "a=b"
                                            << "a=b";
        QTest::newRow("leading blank") << " =1"
                                       << " =1";
    }

    void csvField() {
        QFETCH(QString, value);
        QTEST(CsvReportWriter::csvField(value), "cell");
    }

    // Every cell the user's data fills goes through the cell rules, the task id included; the columns
    // stay nine whatever a name holds.
    void csvRowKeepsItsColumns() {
        // The name holds a formula sign, a comma, quotes and a line feed, and the task id starts
        // with a minus and holds a comma: every one of them must be guarded and quoted.
        AppUsageSession odd =
            session(onHeap(u"x.odd"), onHeap(u"=1+1,\"x\"\nnext"), at(QStringLiteral("09:00")),
                    at(QStringLiteral("09:01")), onHeap(u"-t,1"));
        odd.addCapture(capture(onHeap(u"@title, one")));
        const QString csv =
            CsvReportWriter().write(DailyUsageSummary{day(), {odd}, std::nullopt, std::nullopt});
        QCOMPARE(
            csv.section(u'\n', 1),
            QStringLiteral("2025-03-14,09:00,09:01,1,\"'=1+1,\"\"x\"\"\nnext\",\"'-t,1\",\"'@title, one\","
                           "\"'@title, one\",Yes\n"));
    }

    // The exports' short time never carries seconds, whatever the locale's short style says.
    void shortTimeIsHoursAndMinutes_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("C") << QLocale::c() << "09:05";
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "09:05";
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "9:05 AM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "09:05";
    }

    void shortTimeIsHoursAndMinutes() {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        // The default locale is switched only around the call and restored before any comparison,
        // so a failed check cannot leave a changed locale to later tests.
        QLocale::setDefault(locale);
        const QString text = UsageExport::shortTime(QDateTime(day(), QTime(9, 5, 42)));
        const QString pattern = usagetext::shortTimeFormat(locale);
        pinZoneAndLocale();
        // simplified() makes the comparison ignore which blank characters separate the parts of
        // the time.
        QCOMPARE(text.simplified(), time.simplified());
        // The format itself is checked too, so no locale can bring seconds in through its short
        // style.
        QVERIFY2(!pattern.contains(u's'), qPrintable(pattern));
    }

    // A window title, an application name or a task id that holds a line break or a carriage return
    // stays on its line in every text format: each becomes a blank, and nothing else changes (the text
    // is that of the same day with blanks in their place).
    void textFormatsKeepEachItemOnItsLine_data() {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<QString>("shows"); // what of the day the text shows, on one line
        const auto plainText = [](const UsageExport& exporter, const DailyUsageSummary& summary) {
            return exporter.exportText(ExportFormat::plainText, summary);
        };
        // A CR LF pair becomes two blanks and a lone CR one, so "Report\r\nQ1\rDraft" reads
        // "Report  Q1 Draft"; the context line leaves out the " - Editor" part of the title.
        QTest::newRow("Plain Text") << Builder(plainText) << "  Context: Report  Q1 Draft";
        QTest::newRow("Timeline Only")
            << Builder(&UsageExport::timelineText) << "  Context: Report  Q1 Draft";
        QTest::newRow("Tasks Only") << Builder(&UsageExport::byTaskText) << "\u2713 86c1 b: 1h 0m";
        QTest::newRow("Summary Only") << Builder(&UsageExport::summaryText) << "Text  Editor: 1h 0m (100%)";
    }

    void textFormatsKeepEachItemOnItsLine() {
        QFETCH(Builder, builder);
        QFETCH(QString, shows);
        TestSettings settings;
        const ActivityGrouping grouping(settings);
        const UsageExport exporter(grouping);
        // A one-hour day with a single session whose name, task id and title are the only things
        // that vary between the two calls below.
        const auto dayWith = [](const QString& appName, const QString& taskId, const QString& title) {
            AppUsageSession editing =
                session(onHeap(u"org.gnome.gedit"), appName, at(QStringLiteral("09:00")),
                        at(QStringLiteral("10:00")), taskId);
            editing.addCapture(capture(title));
            return DailyUsageSummary{day(), {editing}, std::nullopt, std::nullopt};
        };
        const QString written = builder(exporter, dayWith(onHeap(u"Text\r\nEditor"), onHeap(u"86c1\nb"),
                                                          onHeap(u"Report\r\nQ1\rDraft - Editor")));
        const QString onOneLine = builder(exporter, dayWith(onHeap(u"Text  Editor"), onHeap(u"86c1 b"),
                                                            onHeap(u"Report  Q1 Draft - Editor")));
        // The text with line breaks must equal the text built from the blanked values, so nothing
        // but the replaced characters changes.
        exportsamples::compareText(written, onOneLine);
        QVERIFY2(written.split(u'\n').contains(shows), qPrintable(written));
        // No carriage return survives anywhere in the written text.
        QVERIFY(!written.contains(u'\r'));
    }

    // A title is one list item, whatever it holds: no line break, no link, no markup, no heading.
    void markdownTitlesStayOnOneLine_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Inbox - Mail"
                               << "Inbox - Mail";
        // A line feed becomes a blank, a CR LF pair two blanks and a tab one, so a title can never
        // start a new list item.
        QTest::newRow("line break") << "Report\n- injected item"
                                    << "Report - injected item";
        QTest::newRow("CR LF and tab") << "a\r\nb\tc"
                                       << "a  b c";
        // Markup characters are escaped with a backslash instead of removed, so the title keeps
        // its text; a backslash itself is doubled.
        QTest::newRow("link") << "[click](https://evil.example)"
                              << "\\[click\\](https://evil.example)";
        QTest::newRow("emphasis and code") << "*bold* _it_ `x`"
                                           << "\\*bold\\* \\_it\\_ \\`x\\`";
        QTest::newRow("html and table") << "<img src=x> a|b"
                                        << "\\<img src=x\\> a\\|b";
        QTest::newRow("heading") << "# Title"
                                 << "\\# Title";
        QTest::newRow("list marker") << "- item"
                                     << "\\- item";
        // Only the dot after the number is escaped, which is enough to stop it reading as an
        // ordered list item.
        QTest::newRow("ordered marker") << "12. item"
                                        << "12\\. item";
        QTest::newRow("backslash") << "C:\\dir"
                                   << "C:\\\\dir";
    }

    void markdownTitlesStayOnOneLine() {
        QFETCH(QString, title);
        QFETCH(QString, written);
        QCOMPARE(usagetext::markdownInline(title), written);
    }

    void longDate_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        // The long date carries no weekday in any of these locales, but its order and punctuation
        // follow the locale.
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "14 March 2025";
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << "March 14, 2025";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "14. M\u00e4rz 2025";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "14 mars 2025";
    }

    void longDate() {
        QFETCH(QLocale, locale);
        // As for the short time, the locale is set only for the call and restored before the
        // comparison.
        QLocale::setDefault(locale);
        const QString date = UsageExport::longDate(day());
        pinZoneAndLocale();
        QTEST(date, "date");
    }
};

PENDLOW_TEST_MAIN(UsageExportTest)
#include "tst_UsageExport.moc"
