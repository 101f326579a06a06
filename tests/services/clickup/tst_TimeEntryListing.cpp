// The time-entry listing keeps its last decoding for a reply of the same bytes only: a change of any
// entry is decoded afresh, and a listing whose entries read the clock, or another time zone, is never
// given back from before.
#include "support/FakeClock.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "services/clickup/APIError.h"
#include "services/clickup/TimeEntryListing.h"

#include <QScopeGuard>

#include <ctime>

namespace {
const QDateTime nineOClock(QDate(2026, 3, 2), QTime(9, 0));

// A listing of two entries; `secondName` and `secondEnd` vary the second.
QByteArray listing(const char* secondName = "Read mail", const char* secondEnd = "1772445600000") {
    return j("{'data':[{'id':'te1','start':'1772438400000','end':'1772443800000','duration':'5400000',"
             "'task':{'id':'abc','name':'Write report'}},"
             "{'id':'te2','start':'1772443800000','end':'") +
           secondEnd + j("','duration':'1800000','task':{'id':'xyz','name':'") + secondName + j("'}}]}");
}
} // namespace

class TimeEntryListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same bytes give back the kept entries (the same list, not decoded again); bytes that differ
    // in one entry, even after the same bytes came twice, are decoded afresh.
    void keptOnlyForTheSameBytes() {
        TimeEntryListing listing;
        const QList<TimeEntry> first = listing.entriesOf(::listing());
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(1).taskName, QStringLiteral("Read mail"));

        const QList<TimeEntry> again = listing.entriesOf(::listing());
        QVERIFY(again.isSharedWith(first));

        const QList<TimeEntry> renamed = listing.entriesOf(::listing("Read the mail"));
        QVERIFY(!renamed.isSharedWith(first));
        QCOMPARE(renamed.at(1).taskName, QStringLiteral("Read the mail"));
        QCOMPARE(renamed.at(0), first.at(0));

        const QList<TimeEntry> longer = listing.entriesOf(::listing("Read the mail", "1772446600000"));
        QCOMPARE(longer.at(1).endTime.toMSecsSinceEpoch(), 1772446600000);

        // Back to the first bytes: decoded again, equal to the first decoding.
        const QList<TimeEntry> back = listing.entriesOf(::listing());
        QVERIFY(!back.isSharedWith(first));
        QCOMPARE(back, first);
    }

    // An entry whose end is no millisecond text ends at the clock's now: such a listing is decoded at
    // every reply, so the same bytes later give the later now.
    void entriesThatReadTheClockAreNotKept() {
        FakeClock clock(nineOClock);
        TimeEntryListing listing;
        const QByteArray bytes = ::listing("Read mail", "soon");
        QCOMPARE(listing.entriesOf(bytes).at(1).endTime, nineOClock);
        clock.advance(60);
        QCOMPARE(listing.entriesOf(bytes).at(1).endTime, nineOClock.addSecs(60));
    }

    // The same bytes in another system time zone give the times in that zone.
    void anotherTimeZoneDecodesAfresh() {
        const QByteArray before = qgetenv("TZ");
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        const auto restore = qScopeGuard([&] {
            hadTz ? qputenv("TZ", before) : qunsetenv("TZ");
            tzset();
        });
        TimeEntryListing listing;
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(listing.entriesOf(::listing()).at(0).startTime.time(), QTime(9, 0));
        qputenv("TZ", "America/New_York");
        tzset();
        const QList<TimeEntry> entries = listing.entriesOf(::listing());
        QCOMPARE(entries.at(0).startTime.time(), QTime(3, 0));
        QCOMPARE(entries.at(0).startTime.toMSecsSinceEpoch(), 1772438400000);
    }

    // A reply that does not decode fails and leaves nothing kept in its place.
    void undecodableBytesFail() {
        TimeEntryListing listing;
        const QList<TimeEntry> first = listing.entriesOf(::listing());
        try {
            listing.entriesOf(j("{'data':[{'id':7}]}"));
            QFAIL("decoded");
        } catch (const APIError& error) {
            QCOMPARE(error.kind(), APIError::Kind::decodingError);
        }
        QCOMPARE(listing.entriesOf(::listing()), first);
    }
};

PENDLOW_TEST_MAIN(TimeEntryListingTest)
#include "tst_TimeEntryListing.moc"
