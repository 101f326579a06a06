// The dashboard's timeline: the geometry of its rows (track, blocks, least width, hour marks and the
// labels thinned where they do not fit, height with and without ClickUp entries, a span that is not
// positive, entries and filtered blocks reaching past the axis cut at the track's ends and never drawn
// over the row labels), the range selection by dragging
// (threshold, direction, clamping, the 300-s minimum, the drag to the track's right end) and hover
// and tool tips keyed by block index.
#include "support/FakeClock.h"
#include "support/TestMain.h"
#include "support/UsageSamples.h"

#include "services/usage/DailyUsageSummary.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/reports/DashboardText.h"
#include "ui/reports/TimelineSectionWithSelection.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>

#include <cmath>

using namespace usagesamples;

namespace {
// 676 wide: the track runs from x 58 over 600 px; the day 09:00-14:00 gives 30 s a pixel.
constexpr int sectionWidth = 676;

// Three sessions whose hours round out to 09:00-14:00. At 30 s a pixel, Chrome (09:00-10:00)
// covers x 58 to 178 and Code (10:30-11:45) covers x 238 to 388; Terminal lasts one minute at
// 13:10.
DailyUsageSummary sampleDay() {
    return DailyUsageSummary{
        day(),
        {session(QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome"), at("09:00"), at("10:00")),
         session(QStringLiteral("com.microsoft.VSCode"), QStringLiteral("Code"), at("10:30"), at("11:45")),
         session(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), at("13:10"), at("13:11"))},
        std::nullopt,
        std::nullopt};
}

// Each entry gets a fresh UUID as its ID. The duration is the span in milliseconds: 09:30-10:00
// gives 1 800 000.
TimeEntry entry(const QString& name, const QString& from, const QString& to) {
    TimeEntry result;
    result.id = QUuid::createUuid().toString();
    result.taskName = name;
    result.startTime = at(from);
    result.endTime = at(to);
    result.duration = double(result.startTime.msecsTo(result.endTime));
    return result;
}

// Sends a mouse event at a local position, with the matching global position, straight to the
// widget.
void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves in four steps and releases at `to`.
void drag(QWidget* widget, const QPointF& from, const QPointF& to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves in quarter steps with the left button held. The fourth step lands on `to`, where the
    // release follows.
    for (int step = 1; step <= 4; ++step) {
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Sets the size to 676 by 84 before setting the content. The filtered summary falls back to the
// full one, and the last argument is true only when no filter is given, which is when the section
// accepts a new selection.
struct Section {
    explicit Section(const DailyUsageSummary& summary, const QList<TimeEntry>& entries = {},
                     std::optional<DailyUsageSummary> filtered = std::nullopt) {
        widget.resize(sectionWidth, 84);
        widget.setContent(summary, filtered.value_or(summary), entries, !filtered);
        widget.show();
    }
    TimelineSectionWithSelection widget;
};
} // namespace

class DashboardTimelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    // The track width is 676 - 76 = 600 px and the span is 5 h = 18 000 s, so one pixel is 30 s.
    // The hour marks 09:00 to 14:00 make 6 marks, at x 58 and 658 for the ends. Chrome is 3600 /
    // 30 = 120 px wide. Code starts 5400 / 30 = 180 px in and is 4500 / 30 = 150 px wide.
    // Terminal's 60 s would be 2 px.
    void rowsShareOneTrack() {
        Section section(sampleDay(), {entry(QStringLiteral("Review"), "09:30", "10:00")});
        const TimelineSectionWithSelection& timeline = section.widget;
        QCOMPARE(timeline.height(), 84);
        QCOMPARE(timeline.trackX(), 58.0);
        QCOMPARE(timeline.trackWidth(), double(sectionWidth - 76));
        QCOMPARE(timeline.spanStart(), at("09:00"));
        QCOMPARE(timeline.spanSeconds(), 5 * 3600.0);
        // Hour marks from the first to the last full hour, both included.
        QCOMPARE(timeline.hourMarkers().size(), 6);
        QCOMPARE(timeline.markerX(0), 58.0);
        QCOMPARE(timeline.markerX(5), 658.0);
        QCOMPARE(timeline.blocks().size(), 3);
        QCOMPARE(timeline.blockRect(0).x(), 58.0);
        QCOMPARE(timeline.blockRect(0).width(), 120.0);
        QCOMPARE(timeline.blockRect(1).x(), 58.0 + 180);
        QCOMPARE(timeline.blockRect(1).width(), 150.0);
        // A one-minute session maps to 2 px and is drawn 4 wide.
        QCOMPARE(timeline.blockRect(2).width(), 4.0);
        // The ClickUp row lies below the application row on the same track.
        QCOMPARE(timeline.entryRect(0).x(), 58.0 + 60);
        QCOMPARE(timeline.entryRect(0).width(), 60.0);
        QVERIFY(timeline.entryRect(0).top() >= timeline.appRail().bottom());
        QCOMPARE(timeline.clickUpRail().left(), timeline.appRail().left());
        QCOMPARE(timeline.clickUpRail().width(), timeline.appRail().width());
        // Both rails lie below y 20 and within the section's height, which leaves the top strip
        // for the hour labels.
        QVERIFY(timeline.appRail().top() >= 20);
        QVERIFY(timeline.clickUpRail().bottom() <= 84);
    }

    void withoutEntriesTheSectionIsLower() {
        Section section(sampleDay());
        // Without ClickUp entries the section is 56 high instead of 84, and the ClickUp rail is
        // empty.
        QCOMPARE(section.widget.height(), 56);
        QVERIFY(section.widget.clickUpRail().isEmpty());
        QVERIFY(section.widget.appRail().top() >= 20);
        QVERIFY(section.widget.appRail().bottom() <= 56);
    }

    void aDayWithoutSessionsSpansItsCalendarDay() {
        FakeClock clock(at("11:20"));
        Section section(DailyUsageSummary{day(), {}, std::nullopt, std::nullopt});
        // With no sessions, the span is the whole calendar day. The 25 marks run from 00:00 to the
        // next midnight, and the last one also reads "00:00".
        QCOMPARE(section.widget.spanStart(), day().startOfDay());
        QCOMPARE(section.widget.spanSeconds(), 86400.0);
        QCOMPARE(section.widget.hourMarkers().size(), 25);
        QCOMPARE(dashboardtext::clockText(section.widget.hourMarkers().last()), QStringLiteral("00:00"));
        QVERIFY(section.widget.blocks().isEmpty());
    }

    // An empty day's 25 hour labels do not fit a narrow scale: every n-th is drawn (whole steps of
    // the clock, midnight always among them) and no two drawn labels overlap; a wide scale keeps all.
    void thinsHourLabelsThatDoNotFit_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("all");
        QTest::newRow("narrow") << sectionWidth << false;
        QTest::newRow("very narrow") << 260 << false;
        QTest::newRow("wide") << 1900 << true;
    }

    // The content is set first, then the section is resized to each row's width. The check is made
    // on the labels shown at that width.
    void thinsHourLabelsThatDoNotFit() {
        QFETCH(int, width);
        QFETCH(bool, all);
        Section section(DailyUsageSummary{day(), {}, std::nullopt, std::nullopt});
        section.widget.resize(width, section.widget.height());
        const TimelineSectionWithSelection& timeline = section.widget;
        const QList<qsizetype> shown = timeline.shownHourLabels();
        QCOMPARE(shown.size() == 25, all);
        QVERIFY(shown.size() >= 2);
        // Both midnights, index 0 and index 24, are always among the shown labels.
        QCOMPARE(shown.first(), 0);
        QCOMPARE(shown.last(), 24);
        const QFontMetricsF metrics(PopoverStyle::font(9));
        // The minimum gap is the advance of "00:00" in the 9-point popover font, plus 2 px.
        const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) + 2;
        // The step is taken from the first pair of shown labels. The loop requires every later gap
        // to equal it and to be at least one label wide on screen.
        const qsizetype step = shown[1] - shown[0];
        for (qsizetype i = 1; i < shown.size(); ++i) {
            QCOMPARE(shown[i] - shown[i - 1], step);
            QVERIFY2(timeline.markerX(shown[i]) - timeline.markerX(shown[i - 1]) >= labelWidth,
                     qPrintable(QString("labels %1 and %2 overlap").arg(shown[i - 1]).arg(shown[i])));
        }
    }

    // A filter whose end lies in the hour before its start leaves the rows no span: blocks and
    // entries alike lie at the track's start at the least width, and the scale has no marks.
    void aSpanThatIsNotPositiveDrawsEverythingAtTheTrackStart() {
        const DailyUsageSummary summary = sampleDay();
        // The end, 10:40, lies before the start, 11:10, which leaves the span at 0 seconds.
        const DailyUsageSummary filtered = summary.withTimeFilter(at("11:10"), at("10:40"));
        Section section(summary, {entry(QStringLiteral("Review"), "10:30", "11:00")}, filtered);
        const TimelineSectionWithSelection& timeline = section.widget;
        QCOMPARE(timeline.spanSeconds(), 0.0);
        QVERIFY(timeline.hourMarkers().isEmpty());
        QVERIFY(!timeline.blocks().isEmpty());
        // Every block collapses to x 58, the 4 px least width and the full rail height. The entry
        // in the ClickUp rail does the same.
        for (qsizetype i = 0; i < timeline.blocks().size(); ++i) {
            QCOMPARE(timeline.blockRect(i),
                     QRectF(58, timeline.appRail().top(), 4, timeline.appRail().height()));
        }
        QCOMPARE(timeline.entryRect(0),
                 QRectF(58, timeline.clickUpRail().top(), 4, timeline.clickUpRail().height()));
        QVERIFY(!section.widget.grab().isNull()); // and it paints
    }

    // The axis is the sessions' (09:00-14:00 here, 30 s a pixel from x 58); ClickUp entries before
    // the first session or after the last are cut at the track's ends, or left out wholly outside it:
    // nothing green lands in the label column or past the track, and no tool tip comes from there.
    void entriesOutsideTheAxisStayOnTheTrack_data() {
        // At 30 s a pixel from x 58: 08:00-09:30 is cut to 09:00-09:30, giving x 58 to 118.
        // 13:30-15:00 starts 16 200 / 30 = 540 px in and is cut at 14:00, giving x 598 to 658. An
        // entry wholly before or after the axis has an empty rectangle.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("left"); // -1: not drawn
        QTest::addColumn<double>("right");
        QTest::newRow("ends before the first session") << "07:30"
                                                       << "08:30" << -1.0 << -1.0;
        QTest::newRow("runs into the axis") << "08:00"
                                            << "09:30" << 58.0 << 118.0;
        QTest::newRow("runs out of the axis") << "13:30"
                                              << "15:00" << 598.0 << 658.0;
        QTest::newRow("after the axis") << "14:30"
                                        << "15:00" << -1.0 << -1.0;
        QTest::newRow("spans the whole axis") << "08:00"
                                              << "15:00" << 58.0 << 658.0;
        QTest::newRow("inside") << "09:30"
                                << "10:00" << 118.0 << 178.0;
    }

    void entriesOutsideTheAxisStayOnTheTrack() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, left);
        QFETCH(double, right);
        // A long name, whose text would run into the label column or past the track if it were not
        // clipped.
        const QString name = QStringLiteral("Acme - Sprint planning and backlog grooming");
        Section section(sampleDay(), {entry(name, from, to)});
        const TimelineSectionWithSelection& timeline = section.widget;
        QCOMPARE(timeline.spanStart(), at("09:00"));
        const QRectF rail = timeline.clickUpRail();
        const QRectF box = timeline.entryRect(0);
        if (left < 0) {
            QVERIFY(box.isEmpty());
        } else {
            QCOMPARE(box.left(), left);
            QCOMPARE(box.right(), right);
            // A drawn entry lies wholly inside its rail, and entryAt answers index 0 at its
            // centre.
            QVERIFY(rail.contains(box));
            QCOMPARE(timeline.entryAt(box.center()), 0);
        }
        // Over the row's label no entry answers.
        QCOMPARE(section.widget.entryAt(QPointF(30, rail.center().y())), -1);

        const QImage image = section.widget.grab().toImage();
        const QColor green = PopoverStyle::green(section.widget.palette());
        // Counts the pixels in the rail's rows whose summed channel difference from the palette's
        // green is under 90, which tolerates antialiased edges.
        const auto greenIn = [&](int fromX, int toX) {
            int count = 0;
            for (int y = int(rail.top()); y < int(rail.bottom()); ++y) {
                for (int x = fromX; x < toX; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    count += std::abs(pixel.red() - green.red()) + std::abs(pixel.green() - green.green()) +
                                 std::abs(pixel.blue() - green.blue()) <
                             90;
                }
            }
            return count;
        };
        QCOMPARE(greenIn(0, int(rail.left())), 0);
        // std::ceil skips the partly covered pixel column at the rail's right edge.
        QCOMPARE(greenIn(int(std::ceil(rail.right())), image.width()), 0);
        // Green shows inside the rail only when the entry is drawn at all.
        QCOMPARE(greenIn(int(rail.left()), int(rail.right())) > 0, left >= 0);
    }

    // A filter's rows span its range rounded out to hours: a session that began before is cut at the
    // track's start, not drawn over the "APPS" label.
    void filteredBlocksStartingBeforeTheRangeAreCut() {
        // The filter 09:10-09:30 rounds out to 09:00-10:00, which is 3600 s over 600 px. Evolution
        // (08:20-09:40) is cut at x 58 and ends 40 minutes in, at 58 + 400 = 458.
        const DailyUsageSummary summary{day(),
                                        {session(QStringLiteral("org.gnome.Evolution"),
                                                 QStringLiteral("Evolution"), at("08:20"), at("09:40")),
                                         session(QStringLiteral("com.google.Chrome"),
                                                 QStringLiteral("Chrome"), at("09:40"), at("09:50"))},
                                        std::nullopt,
                                        std::nullopt};
        Section section(summary, {}, summary.withTimeFilter(at("09:10"), at("09:30")));
        const TimelineSectionWithSelection& timeline = section.widget;
        QCOMPARE(timeline.spanStart(), at("09:00"));
        QCOMPARE(timeline.blocks().first().label, QStringLiteral("Evolution"));
        const QRectF cut = timeline.blockRect(0);
        QCOMPARE(cut.left(), timeline.appRail().left());
        QCOMPARE(cut.right(), 58 + 600.0 * 40 / 60);
        QVERIFY(timeline.appRail().contains(cut));
        // x 30 lies in the label column, left of the track at x 58, so no block answers there.
        QCOMPARE(timeline.blockAt(QPointF(30, cut.center().y())), -1);
    }

    void filteredRowsSpanTheRangeRoundedOutToHours() {
        const DailyUsageSummary summary = sampleDay();
        // 10:40-11:05 rounds out to 10:00-12:00, which is 7200 s. Because a range is set, the
        // section is not selectable.
        Section section(summary, {}, summary.withTimeFilter(at("10:40"), at("11:05")));
        QCOMPARE(section.widget.spanStart(), at("10:00"));
        QCOMPARE(section.widget.spanSeconds(), 2 * 3600.0);
        QVERIFY(!section.widget.isSelectable());
        // No new selection while a range is set.
        QSignalSpy selected(&section.widget, &TimelineSectionWithSelection::rangeSelected);
        drag(&section.widget, QPointF(100, 40), QPointF(400, 40));
        QCOMPARE(selected.size(), 0);
        QVERIFY(!section.widget.isDragging());
    }

    // A drag maps x to 09:00 + (x - 58) × 30 s. x 158 is 09:50 and x 258 is 10:40. A 10 px drag,
    // 300 s, is the shortest selection. Points left of the track clamp to 09:00, and points right
    // of it clamp to 14:00, so x 558 to 670 gives 13:10-14:00. A steep drag covers only 5 px
    // across, which is 150 s, and two ends that both clamp to x 58 give no length, so neither
    // selects anything.
    void selection_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("start"); // empty: no selection
        QTest::addColumn<QString>("end");
        QTest::newRow("left to right") << QPointF(158, 40) << QPointF(258, 40) << "09:50:00"
                                       << "10:40:00";
        QTest::newRow("right to left") << QPointF(258, 40) << QPointF(158, 40) << "09:50:00"
                                       << "10:40:00";
        QTest::newRow("9 px: below the threshold") << QPointF(158, 40) << QPointF(167, 40) << ""
                                                   << "";
        QTest::newRow("exactly 300 s") << QPointF(158, 40) << QPointF(168, 40) << "09:50:00"
                                       << "09:55:00";
        QTest::newRow("a steep drag of 150 s") << QPointF(158, 10) << QPointF(163, 50) << ""
                                               << "";
        QTest::newRow("from the label column") << QPointF(20, 40) << QPointF(258, 40) << "09:00:00"
                                               << "10:40:00";
        QTest::newRow("past the right end") << QPointF(558, 40) << QPointF(670, 40) << "13:10:00"
                                            << "14:00:00";
        QTest::newRow("to the track's right end") << QPointF(558, 40) << QPointF(658, 40) << "13:10:00"
                                                  << "14:00:00";
        QTest::newRow("both ends left of the track") << QPointF(2, 40) << QPointF(40, 40) << ""
                                                     << "";
    }

    void selection() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QString, start);
        QFETCH(QString, end);
        Section section(sampleDay());
        QSignalSpy selected(&section.widget, &TimelineSectionWithSelection::rangeSelected);
        drag(&section.widget, from, to);
        // After any drag, whether it selects or not, dragging has ended and the band is gone.
        QVERIFY(!section.widget.isDragging());
        QVERIFY(section.widget.selectionBand().isEmpty());
        if (start.isEmpty()) {
            QCOMPARE(selected.size(), 0);
            return;
        }
        QCOMPARE(selected.size(), 1);
        // The signal carries the start and end as date-times, in that order.
        QCOMPARE(selected[0][0].toDateTime(), at(start));
        QCOMPARE(selected[0][1].toDateTime(), at(end));
    }

    void theBandFollowsTheDrag() {
        Section section(sampleDay());
        TimelineSectionWithSelection* timeline = &section.widget;
        sendMouse(timeline, QEvent::MouseButtonPress, QPointF(300, 30), Qt::LeftButton, Qt::LeftButton);
        sendMouse(timeline, QEvent::MouseMove, QPointF(295, 30), Qt::NoButton, Qt::LeftButton);
        // The press was at x 300; a move to x 295 is only 5 px away, so dragging has not begun
        // yet.
        QVERIFY(!timeline->isDragging()); // 5 px: not yet
        sendMouse(timeline, QEvent::MouseMove, QPointF(200, 30), Qt::NoButton, Qt::LeftButton);
        QVERIFY(timeline->isDragging());
        // After moving back to x 200, the band runs from x 200 to the press at x 300, over the
        // widget's full height.
        QCOMPARE(timeline->selectionBand(), QRectF(200, 0, 100, timeline->height()));
        sendMouse(timeline, QEvent::MouseMove, QPointF(299, 30), Qt::NoButton, Qt::LeftButton);
        // At x 299 the band would be 1 px wide; it is widened to 2.
        QCOMPARE(timeline->selectionBand().width(), 2.0); // never thinner than 2
        QVERIFY(!timeline->grab().isNull());
        sendMouse(timeline, QEvent::MouseButtonRelease, QPointF(299, 30), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!timeline->isDragging());
    }

    void hoverAndToolTipsAreKeyedByBlockIndex() {
        Section section(sampleDay(), {entry(QStringLiteral("Sprint <b>review</b>"), "12:00", "12:30")});
        TimelineSectionWithSelection* timeline = &section.widget;
        QVERIFY(QTest::qWaitForWindowExposed(timeline));
        QSignalSpy hovered(timeline, &TimelineSectionWithSelection::hoveredBlockChanged);
        const QPointF overCode = timeline->blockRect(1).center();
        sendMouse(timeline, QEvent::MouseMove, overCode, Qt::NoButton, Qt::NoButton);
        QCOMPARE(timeline->hoveredBlock(), 1);
        QCOMPARE(timeline->blockAt(overCode), 1);
        // Twenty pixels right of Code's block end at x 388 is x 408, in the gap before Terminal,
        // so no block is hovered.
        sendMouse(timeline, QEvent::MouseMove, QPointF(timeline->blockRect(1).right() + 20, overCode.y()),
                  Qt::NoButton, Qt::NoButton);
        QCOMPARE(timeline->hoveredBlock(), -1);
        QVERIFY(hovered.size() >= 2);
        // The last two emissions are 1 and then -1, which shows that the signal carries the block
        // index.
        QCOMPARE(hovered.at(hovered.size() - 2).at(0).value<qsizetype>(), 1);
        QCOMPARE(hovered.last().at(0).value<qsizetype>(), -1);

        QHelpEvent overBlock(QEvent::ToolTip, overCode.toPoint(), timeline->mapToGlobal(overCode.toPoint()));
        QApplication::sendEvent(timeline, &overBlock);
        // A block's tool tip is its label, a newline and its time range.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Code\n10:30 - 11:45"));
        // A task name is shown as it is, never read as markup.
        const QPoint overEntry = timeline->entryRect(0).center().toPoint();
        QHelpEvent overClickUp(QEvent::ToolTip, overEntry, timeline->mapToGlobal(overEntry));
        QApplication::sendEvent(timeline, &overClickUp);
        // The markup in the entry's name arrives escaped, so QToolTip shows the tags as text. The
        // time range appears in square brackets.
        QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;review")));
        QVERIFY(QToolTip::text().contains(QStringLiteral("[12:00 - 12:30]")));
        // Hiding the tool tip keeps it from carrying over into later tests.
        QToolTip::hideText();
    }

    void clickUpNames_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("cut");
        QTest::newRow("50: whole") << 50 << 50 << false;
        QTest::newRow("51: cut") << 51 << 50 << true;
        QTest::newRow("short") << 12 << 12 << false;
    }

    // Names longer than 50 characters are cut to 47 characters and "...", which makes 50; shorter
    // names and names of exactly 50 are drawn whole.
    void clickUpNames() {
        QFETCH(int, length);
        QFETCH(int, shown);
        QFETCH(bool, cut);
        const QString name = QString(length, QLatin1Char('n'));
        Section section(sampleDay(), {entry(name, "09:00", "13:00")});
        const QString drawn = section.widget.entryName(0);
        QCOMPARE(drawn.size(), shown);
        QCOMPARE(drawn.endsWith(QStringLiteral("...")), cut);
        if (cut) {
            // A cut name keeps its first 47 characters unchanged.
            QCOMPARE(drawn.left(47), name.left(47));
        }
    }
};

PENDLOW_TEST_MAIN(DashboardTimelineTest)
#include "tst_DashboardTimeline.moc"
