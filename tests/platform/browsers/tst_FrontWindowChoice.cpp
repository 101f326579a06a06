// The choice of a browser's window in front by where it stands: the fit of the bounds a session file
// holds to the X window (all four values against one of client, client with frame, client less shadow,
// at a screen scale), computed without overflow for any values, and the choice among several fitting
// windows.
#include "support/TestMain.h"

#include "platform/browsers/FrontWindowChoice.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// The extremes of int build frames, shadows and rectangles no screen holds; boundsFit must compute
// their sums and products without overflow and still answer.
constexpr int most = std::numeric_limits<int>::max();
constexpr int least = std::numeric_limits<int>::min();
} // namespace

class FrontWindowChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds session bounds, the X client rectangle, its frame and shadow margins, and
    // whether the bounds fit any of the client's places.
    void boundsFit_data() {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QMargins>("shadow");
        QTest::addColumn<bool>("fits");
        const QRect client(10, 37, 945, 1033);
        QTest::newRow("the client") << client << client << QMargins() << QMargins() << true;
        // Every value is two pixels off (12-10, 35-37, 947-945, 1031-1033) and still fits; one
        // value three pixels off, as in the next row, does not.
        QTest::newRow("within two pixels")
            << QRect(12, 35, 947, 1031) << client << QMargins() << QMargins() << true;
        QTest::newRow("three pixels off")
            << QRect(13, 37, 945, 1033) << client << QMargins() << QMargins() << false;
        // Client plus frame: left 10-5=5, top 37-27=10, width 945+5+5=955, height 1033+27+5=1065.
        QTest::newRow("the frame around it")
            << QRect(5, 10, 955, 1065) << client << QMargins(5, 27, 5, 5) << QMargins() << true;
        // Client less shadow: left 10+20=30, top 37+20=57, width 945-40=905, height 1033-40=993.
        QTest::newRow("the client less its shadow")
            << QRect(30, 57, 905, 993) << client << QMargins() << QMargins(20, 20, 20, 20) << true;
        // Bounds doubled give 10, 36, 944, 1032, each within two pixels of the client.
        QTest::newRow("at scale 2") << QRect(5, 18, 472, 516) << client << QMargins() << QMargins() << true;
        // A 30-px title bar and a 10-px shadow: the four values fit one place, never a mix of two.
        const QRect titled(100, 100, 800, 600);
        const QMargins titleBar(0, 30, 0, 0);
        const QMargins shadow(10, 10, 10, 10);
        QTest::newRow("titled: the client") << titled << titled << titleBar << shadow << true;
        // Only the title bar is added here (top 100-30=70, height 600+30=630); the shadow belongs
        // to the client less shadow, not to the framed place.
        QTest::newRow("titled: the framed place")
            << QRect(100, 70, 800, 630) << titled << titleBar << shadow << true;
        QTest::newRow("titled: the client less its shadow")
            << QRect(110, 110, 780, 580) << titled << titleBar << shadow << true;
        // Position taken from one place and size from another: all four values must match a single
        // place, so these mixes fail.
        QTest::newRow("titled: the client's place, the frame's size")
            << QRect(100, 100, 800, 630) << titled << titleBar << shadow << false;
        QTest::newRow("titled: the frame's place, the client's size")
            << QRect(100, 70, 800, 600) << titled << titleBar << shadow << false;
        QTest::newRow("titled: the shadow's place, the client's size")
            << QRect(110, 110, 800, 600) << titled << titleBar << shadow << false;
        // The same at scale 1.25 (client 125,125 1000x750 with a 40-px title bar) and at scale 2.
        const QRect titled125(125, 125, 1000, 750);
        const QMargins titleBar125(0, 40, 0, 0);
        // Bounds times 1.25 give 125, 125, 1000, 750, the client exactly.
        QTest::newRow("scale 1.25: the client")
            << QRect(100, 100, 800, 600) << titled125 << titleBar125 << QMargins() << true;
        // 68×1.25=85=125-40 and 632×1.25=790=750+40: the framed place at that scale.
        QTest::newRow("scale 1.25: the framed place")
            << QRect(100, 68, 800, 632) << titled125 << titleBar125 << QMargins() << true;
        QTest::newRow("scale 1.25: the client's place, the frame's size")
            << QRect(100, 100, 800, 632) << titled125 << titleBar125 << QMargins() << false;
        QTest::newRow("scale 1.25: the frame's place, the client's size")
            << QRect(100, 68, 800, 600) << titled125 << titleBar125 << QMargins() << false;
        const QRect titled2(200, 200, 1600, 1200);
        const QMargins titleBar2(0, 60, 0, 0);
        // 70×2=140=200-60 and 630×2=1260=1200+60.
        QTest::newRow("scale 2: the framed place")
            << QRect(100, 70, 800, 630) << titled2 << titleBar2 << QMargins() << true;
        QTest::newRow("scale 2: the client's place, the frame's size")
            << QRect(100, 100, 800, 630) << titled2 << titleBar2 << QMargins() << false;
        QTest::newRow("scale 2: the frame's place, the client's size")
            << QRect(100, 70, 800, 600) << titled2 << titleBar2 << QMargins() << false;
        // Values a screen cannot hold: no overflow, no fit.
        QTest::newRow("huge frame") << client << client << QMargins(most, most, most, most) << QMargins()
                                    << true;
        QTest::newRow("huge frame, other bounds")
            << QRect(0, 0, 100, 100) << client << QMargins(most, most, most, most) << QMargins() << false;
        QTest::newRow("negative huge frame")
            << QRect(0, 0, 100, 100) << client << QMargins(least, least, least, least) << QMargins() << false;
        QTest::newRow("huge shadow") << QRect(0, 0, 100, 100) << client << QMargins()
                                     << QMargins(most, least, most, least) << false;
        // The width of this rectangle exceeds int, yet it must simply not fit.
        QTest::newRow("bounds over the whole int range")
            << QRect(QPoint(least, least), QPoint(most, most)) << client << QMargins() << QMargins() << false;
        QTest::newRow("client over the whole int range")
            << client << QRect(QPoint(least, least), QPoint(most, most)) << QMargins(most, most, most, most)
            << QMargins(least, least, least, least) << false;
    }
    void boundsFit() {
        QFETCH(QRect, bounds);
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QMargins, shadow);
        QFETCH(bool, fits);
        // Neither of the two flags after the margins is set, so only the bounds decide.
        const WindowGeometry geometry{client, frame, shadow, false, false};
        QCOMPARE(FrontWindowChoice::boundsFit(bounds, geometry), fits);
    }

    // Several windows fit: the marked one only when the file was written after the switch, and only
    // when it is among them.
    void choiceAmongFittingWindows_data() {
        // The window number the session marks as selected; rows pass 2 (among the fitting) or 3
        // (placed elsewhere).
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("writtenAfterFront"); // seconds; negative: before
        QTest::addColumn<int>("chosen");            // 0: none
        QTest::newRow("marked, written after") << 2 << 1 << 2;
        QTest::newRow("marked, written before") << 2 << -1 << 0;
        QTest::newRow("the marked one elsewhere") << 3 << 1 << 0;
    }
    void choiceAmongFittingWindows() {
        QFETCH(int, marked);
        QFETCH(int, writtenAfterFront);
        QFETCH(int, chosen);
        const QRect place(0, 27, 800, 600);
        const WindowGeometry geometry{place, {}, {}, false, false};
        // Windows 1 and 2 stand in one place, 3 stands elsewhere, and 4 stands in that place but
        // minimized; only 1 and 2 are expected to fit.
        const QList<FrontWindowChoice::Window> windows = {
            {1, SessionWindowPlace{place, SessionWindowPlace::Shown::normal}},
            {2, SessionWindowPlace{place, SessionWindowPlace::Shown::normal}},
            {3, SessionWindowPlace{QRect(900, 27, 800, 600), SessionWindowPlace::Shown::normal}},
            {4, SessionWindowPlace{place, SessionWindowPlace::Shown::minimized}}};
        const QDateTime frontSince = QDateTime::currentDateTimeUtc();
        // The fourth argument is when the file was written and the fifth when the window came to
        // the front; the marked window is taken only when the file was written after that and the
        // marked window fits.
        const FrontWindowChoice choice = FrontWindowChoice::among(
            windows, geometry, marked, frontSince.addSecs(writtenAfterFront), frontSince);
        // The fitting windows come back as their numbers in list order, whichever one is chosen.
        QCOMPARE(choice.fitting, QList<qint32>({1, 2}));
        QCOMPARE(choice.chosen.value_or(0), chosen);
    }
};

PENDLOW_TEST_MAIN(FrontWindowChoiceTest)
#include "tst_FrontWindowChoice.moc"
