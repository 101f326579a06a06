// The X server's timestamps on the application's Clock: the offset from round trips, kept while it holds,
// replaced when the clocks move apart, tightened by events, across the wrap of the server's 32-bit clock.
#include "support/TestMain.h"

#include "platform/x11/X11ServerTime.h"

class X11ServerTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripsSetTheOffset() {
        X11ServerTime time;
        QVERIFY(!time.toClockMs(5).has_value());
        QVERIFY(time.needsRoundTrip(0));

        // Stamped somewhere in a 100-ms round trip: taken as its middle.
        time.addRoundTrip(1'000, 50'000, 50'100);
        QCOMPARE(time.toClockMs(1'000), 50'050);
        QCOMPARE(time.toClockMs(3'500), 52'550);
        QVERIFY(!time.needsRoundTrip(50'100));

        // A shorter round trip is more exact and replaces it.
        time.addRoundTrip(2'000, 51'040, 51'050);
        QCOMPARE(time.toClockMs(2'000), 51'045);
        // A longer one that agrees leaves it; one that disagrees (the wall clock was set an hour ahead)
        // replaces it however long it took.
        time.addRoundTrip(3'000, 51'990, 52'090);
        QCOMPARE(time.toClockMs(3'000), 52'045);
        time.addRoundTrip(4'000, 3'653'000, 3'653'100);
        QCOMPARE(time.toClockMs(4'000), 3'653'050);

        // Not confirmed for a minute: time for another round trip.
        QVERIFY(!time.needsRoundTrip(3'653'100 + X11ServerTime::refreshAfterMs));
        QVERIFY(time.needsRoundTrip(3'653'101 + X11ServerTime::refreshAfterMs));
    }

    void eventsTightenTheOffsetAndLateOnesAskForARoundTrip() {
        X11ServerTime time;
        time.addRoundTrip(10'000, 100'000, 100'200); // 10'000 taken as 100'100
        // An event read 30 ms before the time it would have happened: the offset was 30 ms too large.
        time.addEvent(10'500, 100'570);
        QCOMPARE(time.toClockMs(10'500), 100'570);
        QVERIFY(!time.needsRoundTrip(100'570));
        // One read seconds after it happened: a busy application or a clock that jumped.
        time.addEvent(11'000, 101'070 + X11ServerTime::lateEventMs + 1);
        QVERIFY(time.needsRoundTrip(102'100));
        time.addRoundTrip(12'000, 102'060, 102'080);
        QVERIFY(!time.needsRoundTrip(102'100));
    }

    void theServerClockWraps() {
        X11ServerTime time;
        time.addRoundTrip(0xFFFF'FF00u, 1'000'000, 1'000'000);
        QCOMPARE(time.toClockMs(0x0000'0100u), 1'000'512);
        QCOMPARE(time.toClockMs(0xFFFF'FE00u), 999'744);
    }
};

PENDLOW_TEST_MAIN(X11ServerTimeTest)
#include "tst_X11ServerTime.moc"
