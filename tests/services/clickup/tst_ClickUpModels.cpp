// The ClickUp values the application shows: their texts, links, statuses and time rules.
#include "support/FakeClock.h"
#include "support/TestMain.h"

#include "services/clickup/ClickUpConversions.h"

#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>
#include <QVariant>

#include <ctime>

#include <limits>

namespace {
// Fixed local wall-clock moment shared by the timer and entry tests. It carries no zone argument,
// so it is read as local time; the tests only compare it with times derived from itself, so any
// system zone works.
const QDateTime nineOClock(QDate(2026, 3, 2), QTime(9, 0));
}

// Each private slot is a Qt Test function, and a slot named X_data supplies the rows that QFETCH
// and QTEST read in slot X, which runs once per row.
class ClickUpModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only an optional single sign followed by ASCII digits is accepted, and the number must fit
    // qint64 exactly. Whitespace, a fraction, an exponent, hex or non-ASCII digits give no value.
    // The value column is 0 on rejected rows and is never read there.
    void millisecondTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("digits") << "1772438400000" << true << qint64(1772438400000);
        QTest::newRow("plus sign") << "+42" << true << qint64(42);
        QTest::newRow("minus sign") << "-1772438400000" << true << qint64(-1772438400000);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        QTest::newRow("largest") << "9223372036854775807" << true << max;
        QTest::newRow("smallest") << "-9223372036854775808" << true << min;
        // One past qint64's largest value must be rejected, not wrapped around or clamped;
        // "9223372036854775807" itself is accepted.
        QTest::newRow("one past the largest") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("one past the smallest") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("far too large") << "99999999999999999999" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        QTest::newRow("leading space") << " 1" << false << qint64(0);
        QTest::newRow("trailing space") << "1 " << false << qint64(0);
        QTest::newRow("fraction") << "1.0" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("hex") << "0x10" << false << qint64(0);
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << false << qint64(0);
    }

    void millisecondTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto parsed = parseMilliseconds(text);
        QCOMPARE(parsed.has_value(), valid);
        // Only accepted rows dereference the optional, and QTEST compares it with the current
        // row's "value" column.
        if (valid) {
            QTEST(*parsed, "value");
        }
    }

    // dateFromMilliseconds must give a valid QDateTime across the whole qint64 range and keep the
    // exact instant, so both extremes and the epoch are checked.
    void extremeMillisecondsStillGiveADate() {
        for (qint64 ms :
             {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(0)}) {
            const QDateTime date = dateFromMilliseconds(ms);
            QVERIFY(date.isValid());
            QCOMPARE(date.toMSecsSinceEpoch(), ms);
        }
    }

    // A time converted in the system zone taken once reads as QDateTime's own local time of it: date,
    // time, offset and instant, around every change of offset of 2026 (and 2011's skipped day in Samoa),
    // in zones with and without summer time, half-hour and quarter-hour offsets, and with TZ unset.
    void timesConvertAsTheLocalTime_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<int>("year");
        QTest::newRow("TZ unset") << QByteArray() << 2026;
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << 2026;
        QTest::newRow("New York") << QByteArray("America/New_York") << 2026;
        QTest::newRow("Lord Howe, half an hour of summer time") << QByteArray("Australia/Lord_Howe") << 2026;
        QTest::newRow("Chatham, quarter-hour offset") << QByteArray("Pacific/Chatham") << 2026;
        QTest::newRow("Kolkata, no summer time") << QByteArray("Asia/Kolkata") << 2026;
        QTest::newRow("Apia, the day skipped") << QByteArray("Pacific/Apia") << 2011;
        QTest::newRow("UTC") << QByteArray("UTC") << 2026;
    }

    void timesConvertAsTheLocalTime() {
        QFETCH(QByteArray, tz);
        QFETCH(int, year);
        // TZ is saved first, and the scope guard restores or unsets it and calls tzset. This runs
        // even when a QVERIFY returns early, so later tests and the C library's zone see the
        // original setting.
        const QByteArray before = qgetenv("TZ");
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        const auto restore = qScopeGuard([&] {
            hadTz ? qputenv("TZ", before) : qunsetenv("TZ");
            tzset();
        });
        // An empty tz row unsets TZ, so the machine's default zone is exercised.
        tz.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", tz);
        tzset();

        // The system zone is read once after tzset. Both the overload taking that zone and the
        // one-argument overload are compared with QDateTime::fromMSecsSinceEpoch.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QVERIFY(zone.isValid());
        const QDateTime yearStart(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
        // Three fixed moments: the year's start in UTC, the epoch, and 30 × 365 days before it,
        // which is -946,080,000,000 ms.
        QList<qint64> moments{yearStart.toMSecsSinceEpoch(), qint64(0), qint64(-86400000LL * 365 * 30)};
        for (const QTimeZone::OffsetData& change : zone.transitions(yearStart, yearStart.addYears(1))) {
            const qint64 at = change.atUtc.toMSecsSinceEpoch();
            // Each offset change is probed an hour before it, a millisecond either side, at the
            // change itself, and half an hour after. This covers both sides of skipped or repeated
            // local times; Lord Howe's half-hour shift, for instance, falls inside the +1,800,000
            // ms probe.
            for (qint64 delta : {-3600000LL, -1LL, 0LL, 1LL, 1800000LL}) {
                moments.append(at + delta);
            }
        }
        // Zones with summer time, and Apia's skipped day, must yield transitions. Otherwise only
        // the three fixed moments remain and no change of offset is tested. Unset TZ, UTC and
        // Kolkata are exempt.
        if (!tz.isEmpty() && tz != "UTC" && tz != "Asia/Kolkata") {
            QVERIFY2(moments.size() > 3, "the zone changes its offset that year");
        }
        for (qint64 ms : moments) {
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms);
            for (const QDateTime& converted : {dateFromMilliseconds(ms, zone), dateFromMilliseconds(ms)}) {
                const QByteArray where = tz + " at " + QByteArray::number(ms);
                QVERIFY2(converted.toMSecsSinceEpoch() == ms, where);
                QVERIFY2(converted.date() == expected.date(), where);
                // The message for this check also shows the converted text, so a mismatch prints
                // what was produced.
                QVERIFY2(converted.time() == expected.time(), where + " " + converted.toString().toUtf8());
                QVERIFY2(converted.offsetFromUtc() == expected.offsetFromUtc(), where);
                QVERIFY2(converted == expected, where);
                // Beyond instant equality, the ISO text with milliseconds compares the local
                // reading and the offset it shows.
                QVERIFY2(converted.toLocalTime().toString(Qt::ISODateWithMs) ==
                             expected.toString(Qt::ISODateWithMs),
                         where);
            }
        }
    }

    // The id must be percent-encoded as a single path segment. '/', '?', '=', '#', space and '@'
    // are escaped, so they cannot add segments, a query or a fragment, or move the host. For
    // example, "a/b?c=1" becomes "a%2Fb%3Fc%3D1".
    void taskLinksKeepTheIdInOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain id") << "86c0abcde"
                                  << "https://app.clickup.com/t/86c0abcde";
        QTest::newRow("slash and query") << "a/b?c=1"
                                         << "https://app.clickup.com/t/a%2Fb%3Fc%3D1";
        QTest::newRow("fragment and space") << "x#y z"
                                            << "https://app.clickup.com/t/x%23y%20z";
        QTest::newRow("host change attempt") << "@evil.example"
                                             << "https://app.clickup.com/t/%40evil.example";
        // An empty id still gives a valid link that ends in "/t/".
        QTest::newRow("empty id") << ""
                                  << "https://app.clickup.com/t/";
    }

    void taskLinksKeepTheIdInOneSegment() {
        QFETCH(QString, id);
        const QUrl link = clickUpTaskUrl(id);
        QVERIFY(link.isValid());
        QCOMPARE(link.host(), QStringLiteral("app.clickup.com"));
        QVERIFY(!link.hasQuery() && !link.hasFragment());
        // The fully decoded path must equal "/t/" plus the raw id, so the encoding loses nothing.
        QCOMPARE(link.path(QUrl::FullyDecoded), QStringLiteral("/t/") + id);
        QTEST(link.toString(QUrl::FullyEncoded), "link");
    }

    // Only absolute http or https URLs with a host are usable. Other schemes such as javascript:
    // and file:, relative text, and a scheme with no host give no value.
    void usableLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://app.clickup.com/t/abc" << true;
        QTest::newRow("http") << "http://app.clickup.com/t/abc" << true;
        QTest::newRow("words") << "not a url" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "t/abc" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
    }

    void usableLinks() {
        QFETCH(QString, text);
        QTEST(parseTaskLink(text).has_value(), "usable");
    }

    void webAppStartPage() { QCOMPARE(clickUpWebAppUrl(), QUrl(QStringLiteral("https://app.clickup.com"))); }

    // The text is hours:minutes with seconds truncated. Hours do not wrap at 24 and may take more
    // than two digits. For example, 3959 s is 1 h 5 min 59 s and shows "01:05". A start later than
    // the clock shows "00:00".
    void elapsedTime_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just started") << qint64(0) << "00:00";
        QTest::newRow("59 seconds") << qint64(59) << "00:00";
        QTest::newRow("1 h 5 min 59 s") << qint64(3959) << "01:05";
        QTest::newRow("past a day") << qint64(25 * 3600 + 60) << "25:01";
        QTest::newRow("100 hours") << qint64(100 * 3600) << "100:00";
        QTest::newRow("start ahead of the clock") << qint64(-3900) << "00:00";
    }

    void elapsedTime() {
        QFETCH(qint64, secondsAgo);
        // The fake clock holds "now" at nine o'clock, so a start secondsAgo earlier gives exactly
        // that much elapsed time.
        FakeClock clock(nineOClock);
        ActiveTimer timer{QStringLiteral("t1"), QString(), QStringLiteral("Unknown Task"), clickUpWebAppUrl(),
                          nineOClock.addSecs(-secondsAgo)};
        QTEST(timer.elapsedTimeString(), "text");
    }

    // A running entry counts from its start to now when shown or summed, never negatively.
    void effectiveDuration_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("effective");
        // Durations are milliseconds held as doubles. A negative duration marks a running entry,
        // and these rows store it as minus the start's epoch milliseconds.
        QTest::newRow("finished entry") << nineOClock << 5400000.0 << 5400000.0;
        QTest::newRow("zero length") << nineOClock << 0.0 << 0.0;
        // The clock stands at 9:00 plus 150 minutes, so an entry running since 9:00 counts 2.5 h,
        // which is 9,000,000 ms.
        QTest::newRow("running since 9:00")
            << nineOClock << -double(nineOClock.toMSecsSinceEpoch()) << 2.5 * 3600 * 1000;
        // The entry starts at 12:00 while the clock reads 11:30, so the effective duration is
        // clamped to 0.
        QTest::newRow("running, start ahead of the clock")
            << nineOClock.addSecs(3 * 3600) << -double(nineOClock.addSecs(3 * 3600).toMSecsSinceEpoch())
            << 0.0;
    }

    void effectiveDuration() {
        QFETCH(QDateTime, start);
        QFETCH(double, duration);
        FakeClock clock(nineOClock.addSecs(150 * 60));
        TimeEntry entry;
        entry.startTime = start;
        entry.endTime = start;
        entry.duration = duration;
        QTEST(entry.effectiveDuration(), "effective");
        // isRunning is true exactly for negative durations, so the zero-length row counts as
        // finished.
        QCOMPARE(entry.isRunning(), duration < 0);
    }

    // Advancing the fake clock by 60 s moves the same running entry from 60,000 to 120,000 ms
    // without touching the entry.
    void runningEntryGrowsWithTheClock() {
        FakeClock clock(nineOClock.addSecs(60));
        TimeEntry entry;
        entry.startTime = nineOClock;
        entry.duration = -double(nineOClock.toMSecsSinceEpoch());
        QCOMPARE(entry.effectiveDuration(), 60000.0);
        clock.advance(60);
        QCOMPARE(entry.effectiveDuration(), 120000.0);
    }

    // Both ends are shown as local HH:mm inside brackets, separated by " - ".
    void timeRangeText() {
        TimeEntry entry;
        entry.startTime = nineOClock;
        entry.endTime = QDateTime(nineOClock.date(), QTime(10, 30));
        QCOMPARE(entry.timeRangeText(), QStringLiteral("[09:00 - 10:30]"));
        // The same moments given in UTC still read in local time.
        entry.startTime = nineOClock.toUTC();
        entry.endTime = entry.endTime.toUTC();
        QCOMPARE(entry.timeRangeText(), QStringLiteral("[09:00 - 10:30]"));
    }

    // With two or more words, the first letters of the first two words are uppercased. A single
    // word gives its first two characters uppercased. Runs of spaces between words are skipped. A
    // character here means a whole user-visible letter, so surrogate pairs and combining accents
    // are never split.
    void initials_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words") << "jane doe smith"
                                     << "JD";
        QTest::newRow("two characters") << "ab"
                                        << "AB";
        QTest::newRow("one word") << "abc"
                                  << "AB";
        QTest::newRow("one character") << "x"
                                       << "X";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("extra spaces between words") << "  jane   doe "
                                                    << "JD";
        // A single word keeps its raw first two characters. The leading space survives, and only
        // 'a' is uppercased.
        QTest::newRow("one word with a leading space") << " ab"
                                                       << " A";
        QTest::newRow("accented letters") << QStringLiteral("\u00e9mile zola") << QStringLiteral("\u00c9Z");
        QTest::newRow("letters outside the basic plane")
            << QStringLiteral("\U0001D4D0nna \U0001D4D1ob") << QStringLiteral("\U0001D4D0\U0001D4D1");
        // "e" plus a combining acute accent counts as one character, so the single word gives "E"
        // with its accent, then "L".
        QTest::newRow("combining accent stays whole")
            << QStringLiteral("e\u0301lan") << QStringLiteral("E\u0301L");
    }

    void initials() {
        QFETCH(QString, username);
        const ClickUpAssignee assignee{7, username, std::nullopt, std::nullopt};
        QTEST(assignee.initials(), "initials");
    }

    // The order of allTaskStatuses must follow the raw list, and rawValue and
    // taskStatusFromRawValue must invert each other for every entry.
    void taskStatusVocabulary() {
        const QStringList raw{QStringLiteral("in progress"),         QStringLiteral("in review"),
                              QStringLiteral("code review"),         QStringLiteral("needs quote"),
                              QStringLiteral("needs clarification"), QStringLiteral("other")};
        QCOMPARE(allTaskStatuses().size(), raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QCOMPARE(rawValue(allTaskStatuses()[i]), raw[i]);
            QCOMPARE(taskStatusFromRawValue(raw[i]), allTaskStatuses()[i]);
        }
        QCOMPARE(allTaskStatuses().first(), TaskStatus::inProgress);
        QCOMPARE(allTaskStatuses().last(), TaskStatus::other);
        // Raw values match exactly; normalising is taskStatusFromText's job.
        for (const char* text : {"In Progress", " in review", "done", ""}) {
            QCOMPARE(taskStatusFromRawValue(QString::fromLatin1(text)), std::nullopt);
        }
        // taskStatusFromText trims and ignores case, and unknown text maps to other rather than to
        // no value.
        QCOMPARE(taskStatusFromText(u" In Review "), TaskStatus::inReview);
        QCOMPARE(taskStatusFromText(u"CODE REVIEW"), TaskStatus::codeReview);
        QCOMPARE(taskStatusFromText(u"Done"), TaskStatus::other);
        // Usable as a value in sets and variants.
        QCOMPARE(QVariant::fromValue(TaskStatus::needsQuote).value<TaskStatus>(), TaskStatus::needsQuote);
        // The duplicate inReview collapses, so the set holds 2. Using TaskStatus in QSet relies on
        // hashing and equality being defined for it.
        const QSet<TaskStatus> set{TaskStatus::inReview, TaskStatus::inReview, TaskStatus::other};
        QCOMPARE(set.size(), 2);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp file.
// Without it, the test slots are not registered and the build fails to link.
PENDLOW_TEST_MAIN(ClickUpModels)
#include "tst_ClickUpModels.moc"
