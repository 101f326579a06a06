// The day timeline's widgets over a real day-planning state: block geometry per column, the sync
// badges of planned blocks, the texts of low blocks with long titles as whole lines, hour labels, drops
// placed by y and kept within the day, drag snapping and its threshold, the duration editor, and the header's
// texts, banner and sync button.
#include "support/ClickUpSamples.h"
#include "support/DayPlanRig.h"
#include "support/DayPlanSamples.h"
#include "support/FakeClickUpAPI.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "services/clickup/APIError.h"
#include "services/dayplan/DayPlanningState.h"
#include "ui/dayplan/DayPlanningTimeline.h"
#include "ui/dayplan/DayTimelineGrid.h"
#include "ui/dayplan/DurationEditorDialog.h"
#include "ui/dayplan/TimelineHeader.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {
// The test day; every time in these tests is built on it with at().
const QDate day(2025, 3, 10);
// The team id seed() hands to the rig; syncsForTheLoadedTeam loads a second team to show that the
// sync follows the team loaded last.
const QString team = QStringLiteral("9001");
} // namespace

class DayTimelineTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup(), so each test starts with its own state, store
    // and fake API and no entries left over from an earlier test.
    std::unique_ptr<DayPlanRig<>> m_rig;
    // The rig's parts the tests use most.
    FakeClickUpAPI* m_clickUp = nullptr;
    // Points into m_rig, which owns the state, so it is valid only between init() and cleanup().
    DayPlanningState* m_state = nullptr;

    // Seeds planned entries and ClickUp's entries into the rig as of 12:00 on the test day, for
    // the team above; the blocks and header texts the tests check come from what is seeded here.
    void seed(const QList<PlannedTimeEntry>& planned, const QList<TimeEntry>& clickUp = {}) {
        m_rig->seed(at(day, "12:00"), planned, clickUp, team);
    }

private Q_SLOTS:
    void initTestCase() { useBerlinTime(); }

    void init() {
        // The rig's clock stands at 08:30 on the test day and open() shows that day, so the
        // header's date and the Today button lead back to day.
        m_rig = std::make_unique<DayPlanRig<>>(at(day, "08:30"));
        m_rig->open(at(day, "08:30"));
        m_clickUp = &m_rig->fakeClickUp;
        m_state = m_rig->state.get();
    }

    // Resetting frees the state and the fake API before the next init() builds a new rig.
    void cleanup() { m_rig.reset(); }

    void placesBlocks() {
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:00")),
              plannedEntry("B", at(day, "09:30"), at(day, "09:45"))},
             {finishedEntry("c", at(day, "12:00"), 30), finishedEntry("short", at(day, "14:00"), 10)});
        DayTimelineGrid grid(*m_state);
        // These numbers give the scale: the grid starts at 07:00, 10 px down, at 60 px an hour, so
        // 09:00 is 10 + 2 × 60 = 130, and 17 hours plus 10 px above and below make 1040. Blocks
        // start at x 58; a lone block is 200 wide, and two overlapping blocks share that width as
        // 99 + 2 + 99.
        QCOMPARE(grid.yForTime(at(day, "07:00")), 10.0);
        QCOMPARE(grid.yForTime(at(day, "09:00")), 130.0);
        QCOMPARE(grid.minimumHeight(), 1040);
        const QList<DayTimelineGrid::Block> blocks = grid.blocks();
        // Two planned and two ClickUp entries give one block each, in the order A, B, c, short; c
        // at 12:00 sits at 10 + 5 × 60 = 310.
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(blocks[0].rect, QRectF(58, 130, 99, 60));  // A, column 0 of 2
        QCOMPARE(blocks[1].rect, QRectF(159, 160, 99, 20)); // B, column 1 of 2, a quarter is 20 high
        QCOMPARE(blocks[2].rect, QRectF(58, 310, 200, 30)); // the ClickUp entry, alone
        QCOMPARE(blocks[3].rect.height(), 20.0);            // ten minutes still 20 high
        QVERIFY(blocks[2].color.alphaF() < 0.75);           // ClickUp entries are the translucent green
    }

    // Planned blocks carry a badge of their sync state, one look per state; ClickUp's own entries none.
    void drawsSyncBadges() {
        seed({plannedEntry("Local", at(day, "09:00"), at(day, "10:00")),
              plannedEntry("Synced", at(day, "10:00"), at(day, "11:00"), SyncStatus::synced, QString("ce-s")),
              plannedEntry("Modified", at(day, "11:00"), at(day, "12:00"), SyncStatus::modified,
                           QString("ce-m"))},
             {finishedEntry("logged", at(day, "13:00"), 60)});
        DayTimelineGrid grid(*m_state);
        // Sized to the whole day so every block is painted and can be cut out of the grab.
        grid.resize(400, grid.minimumHeight());
        const QImage image = grid.grab().toImage();
        const QList<DayTimelineGrid::Block> blocks = grid.blocks();
        QCOMPARE(blocks.size(), 4);
        QList<QImage> badges;
        for (const DayTimelineGrid::Block& block : blocks) {
            // badgeRect depends only on the block's rect (not hovered here), so the same corner is
            // also checked on ClickUp's entries, where it must hold no light pixel.
            const QRect badge = DayTimelineGrid::badgeRect(block.rect, false).toAlignedRect();
            QVERIFY(block.rect.contains(badge));
            const QImage area = image.copy(badge);
            // Near-white pixels (every channel above 200) count as badge marks: at least 8 for
            // each planned block and none for a ClickUp entry.
            int light = 0;
            for (int y = 0; y < area.height(); ++y) {
                for (int x = 0; x < area.width(); ++x) {
                    const QColor pixel = area.pixelColor(x, y);
                    light += pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200 ? 1 : 0;
                }
            }
            if (block.entry.isPlanned) {
                QVERIFY2(light >= 8, qPrintable(block.entry.taskName));
                badges.append(area);
            } else {
                QCOMPARE(light, 0);
            }
        }
        // One badge for each of the three planned blocks: local, synced and modified.
        QCOMPARE(badges.size(), 3);
        // Compared by shape: a block's own colour behind each badge is taken out.
        auto shape = [](const QImage& area) {
            QImage mask(area.size(), QImage::Format_Mono);
            for (int y = 0; y < area.height(); ++y) {
                for (int x = 0; x < area.width(); ++x) {
                    const QColor pixel = area.pixelColor(x, y);
                    mask.setPixel(x, y, pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200);
                }
            }
            return mask;
        };
        // Masks that differ in every pair give each of the three sync states its own look.
        QVERIFY(shape(badges[0]) != shape(badges[1]));
        QVERIFY(shape(badges[1]) != shape(badges[2]));
        QVERIFY(shape(badges[0]) != shape(badges[2]));
    }

    // A long title takes the lines its block has room for beside the time range, and every line
    // drawn is whole: inside the block, below the line before, no wider than its room (clear of the
    // badge and, while hovered, the buttons). A title that does not fit ends with an ellipsis.
    void blockTextsAreWholeLines_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("halfWidth"); // beside an overlapping block
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("titleLines");
        QTest::addColumn<bool>("timeRange");
        QTest::addColumn<bool>("duration");
        // Too long for any of the rows below, so every case expects its last title line to end in
        // an ellipsis.
        const QString words =
            QStringLiteral("Acme Corporation - Checkout flow: payment provider switch and the "
                           "refund e-mails for the beta customers");
        // One run with no spaces, to check that a title that cannot break at a word still comes
        // out as whole lines.
        const QString address =
            QStringLiteral("https://app.clickup.com/t/86c2k9x/checkout-flow-payment-provider");
        // At 60 px an hour a 15-minute block gets the 20 px minimum, room for one title line
        // alone; 30 minutes adds the time range, 45 minutes a second title line, and 60 minutes
        // the duration.
        QTest::newRow("15 min: the title alone")
            << 15 << true << false << false << words << 1 << false << false;
        QTest::newRow("30 min") << 30 << true << false << false << words << 1 << true << false;
        QTest::newRow("30 min, hovered, half wide")
            << 30 << true << true << true << words << 1 << true << false;
        QTest::newRow("45 min") << 45 << true << false << false << words << 2 << true << false;
        QTest::newRow("45 min, a ClickUp entry")
            << 45 << false << false << false << words << 2 << true << false;
        QTest::newRow("45 min, an address, half wide")
            << 45 << true << false << true << address << 2 << true << false;
        QTest::newRow("60 min") << 60 << true << false << false << words << 2 << true << true;
        QTest::newRow("60 min, hovered") << 60 << true << true << false << words << 2 << true << true;
    }

    void blockTextsAreWholeLines() {
        QFETCH(int, minutes);
        QFETCH(bool, planned);
        QFETCH(bool, hovered);
        QFETCH(bool, halfWidth);
        QFETCH(QString, title);
        QFETCH(int, titleLines);
        QFETCH(bool, timeRange);
        QFETCH(bool, duration);
        using Kind = DayTimelineGrid::BlockText::Kind;
        const QDateTime start = at(day, "09:00");
        QList<PlannedTimeEntry> plan;
        QList<TimeEntry> logged;
        if (planned) {
            plan.append(plannedEntry(title, start, start.addSecs(minutes * 60)));
        } else {
            TimeEntry entry = finishedEntry("long", start, minutes);
            entry.taskName = title;
            logged.append(entry);
        }
        // An hour-long neighbour from the same start overlaps the block, which puts both in
        // columns 99 px wide.
        if (halfWidth) {
            plan.append(plannedEntry("Beside", start, start.addSecs(3600)));
        }
        seed(plan, logged);
        DayTimelineGrid grid(*m_state);
        const QList<DayTimelineGrid::Block> blocks = grid.blocks();
        // Found by title rather than by index, because in the half-wide rows the neighbour is
        // among the blocks too.
        const auto found =
            std::find_if(blocks.cbegin(), blocks.cend(),
                         [&title](const DayTimelineGrid::Block& b) { return b.entry.taskName == title; });
        QVERIFY(found != blocks.cend());
        const DayTimelineGrid::Block& block = *found;
        QCOMPARE(block.rect.width(), halfWidth ? 99.0 : 200.0);

        const QList<DayTimelineGrid::BlockText> texts =
            DayTimelineGrid::blockTexts(block.entry, block.rect, hovered);
        QStringList titleShown;
        int timeRanges = 0;
        int durations = 0;
        const QRectF badge = DayTimelineGrid::badgeRect(block.rect, hovered);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const DayTimelineGrid::BlockText& text = texts[i];
            const QFontMetricsF metrics(DayTimelineGrid::fontOf(text.kind));
            const QString where = QStringLiteral("line %1 \"%2\" at %3..%4 in %5..%6")
                                      .arg(i)
                                      .arg(text.text)
                                      .arg(text.rect.top())
                                      .arg(text.rect.bottom())
                                      .arg(block.rect.top())
                                      .arg(block.rect.bottom());
            // Each line must lie inside its block, be at least as tall as its font and be no wider
            // than its rect; the 0.01 allows for floating-point widths.
            QVERIFY2(block.rect.contains(text.rect), qPrintable(where));
            QVERIFY2(text.rect.height() >= metrics.height(), qPrintable(where));
            QVERIFY2(metrics.horizontalAdvance(text.text) <= text.rect.width() + 0.01, qPrintable(where));
            QVERIFY2(!text.text.isEmpty(), qPrintable(where));
            if (i > 0) {
                // Lines run down the block without overlapping one another.
                QVERIFY2(text.rect.top() >= texts[i - 1].rect.bottom(), qPrintable(where));
            }
            // Only planned blocks have a badge, and a line level with it must end at the badge's
            // left edge.
            if (planned && text.rect.top() < badge.bottom()) {
                QVERIFY2(text.rect.right() <= badge.left(), qPrintable(where));
            }
            // A hovered block's buttons take the top 18 px and the right 38 px, and a line at that
            // height must stay left of them.
            if (hovered && text.rect.top() < block.rect.top() + 18) {
                QVERIFY2(text.rect.right() <= block.rect.right() - 38, qPrintable(where));
            }
            switch (text.kind) {
            case Kind::title:
                // Title lines come before the time range and the duration.
                QCOMPARE(timeRanges + durations, 0); // the title comes first
                titleShown.append(text.text);
                break;
            case Kind::timeRange:
                ++timeRanges;
                // Level with the buttons of a hovered narrow block, it is cut like a title.
                if (hovered && halfWidth) {
                    QVERIFY(text.text.endsWith(QChar(0x2026)));
                } else {
                    QCOMPARE(text.text, block.entry.timeRangeText());
                }
                break;
            case Kind::duration:
                ++durations;
                QCOMPARE(text.text, block.entry.durationText());
                break;
            }
        }
        QCOMPARE(titleShown.size(), titleLines);
        QVERIFY2(titleShown.last().endsWith(QChar(0x2026)), qPrintable(titleShown.join(QLatin1Char('|'))));
        // The first title line is the start of the title: when it is the only line its ellipsis is
        // chopped off first, and when there are two lines the first one carries no ellipsis.
        QVERIFY(title.startsWith(titleShown.first().chopped(titleLines == 1 ? 1 : 0)));
        QCOMPARE(timeRanges, timeRange ? 1 : 0);
        QCOMPARE(durations, duration ? 1 : 0);
        QVERIFY(!grid.grab().isNull()); // and it paints
    }

    // The grid's 17 hour labels stand 60 px apart: all of them fit.
    void labelsEveryHour() {
        DayTimelineGrid grid(*m_state);
        // A step of 1 means each of the hours gets a label.
        QCOMPARE(grid.hourLabelStep(), 1);
    }

    void dropsAtTheTimeUnderThePointer_data() {
        // y is the pointer's height in the grid and duration the task's length in seconds. 166 px
        // gives (166 − 10) / 60 = 2.6 h after 07:00, which is 09:36 and floors to 09:30. 0 px lies
        // above 07:00 and stays at 07:00. 1500 px lies below the grid's end at 1030, and the
        // hour-long task is placed so that it ends at midnight.
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("range");
        QTest::newRow("above the first line") << 0.0 << 3600.0 << "[07:00 - 08:00]";
        QTest::newRow("at the first line") << 10.0 << 3600.0 << "[07:00 - 08:00]";
        QTest::newRow("09:30") << 10 + 2.5 * 60 << 3600.0 << "[09:30 - 10:30]";
        QTest::newRow("09:36 floors to 09:30") << 166.0 << 1800.0 << "[09:30 - 10:00]";
        QTest::newRow("below the last row stays in the day") << 1500.0 << 3600.0 << "[23:00 - 00:00]";
    }

    void dropsAtTheTimeUnderThePointer() {
        QFETCH(double, y);
        QFETCH(double, duration);
        QFETCH(QString, range);
        DayTimelineGrid grid(*m_state);
        // dropTask reports whether the drop was taken; the empty state has nothing for it to
        // overlap.
        QVERIFY(grid.dropTask(DraggableTask{"abc", "Site", "Acme", duration}, y));
        QCOMPARE(m_state->plannedEntries().size(), 1);
        QCOMPARE(m_state->plannedEntries().first().timeRangeText(), range);
        // Even the drop clamped to 23:00 starts on the test day.
        QCOMPARE(m_state->plannedEntries().first().startTime.date(), day);
    }

    void snapsDrags_data() {
        QTest::addColumn<double>("dy");
        QTest::addColumn<qint64>("shift");
        // A quarter hour is 15 px, and a move snaps to the nearest quarter, with half a quarter,
        // 7.5 px, as the threshold; 61 px is 4.07 quarters, so 4 × 900 = 3600 s.
        QTest::newRow("7.4 px stays") << 7.4 << qint64(0);
        QTest::newRow("7.5 px is a quarter") << 7.5 << qint64(900);
        QTest::newRow("-7.5 px is a quarter earlier") << -7.5 << qint64(-900);
        QTest::newRow("an hour") << 61.0 << qint64(3600);
    }

    void snapsDrags() {
        QFETCH(double, dy);
        QFETCH(qint64, shift);
        QCOMPARE(DayTimelineGrid::snappedShiftSeconds(dy), shift);
    }

    // A drag under the threshold moves nothing; one beyond it moves the block by whole quarters, and
    // a drag that snaps back to its place sends nothing.
    void dragsBlocks() {
        // Synced, with a ClickUp id, so a move shows as the status turning to modified.
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:00"), SyncStatus::synced, QString("ce-a"))});
        DayTimelineGrid grid(*m_state);
        grid.resize(400, 1040);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // x 100 lies within a lone block's 58..258, and y 150 is 09:20, inside A's 130..190.
        const QPoint inside(100, 150);
        auto drag = [&](int dy) {
            QTest::mousePress(&grid, Qt::LeftButton, {}, inside);
            QTest::mouseMove(&grid, inside + QPoint(0, dy / 2));
            QTest::mouseMove(&grid, inside + QPoint(0, dy));
            QTest::mouseRelease(&grid, Qt::LeftButton, {}, inside + QPoint(0, dy));
        };
        // 4 px and 7 px stay under the 7.5 px threshold, so the entry keeps its time and its
        // synced status.
        drag(4);
        QCOMPARE(m_state->plannedEntries().first().syncStatus, SyncStatus::synced);
        drag(7);
        QCOMPARE(m_state->plannedEntries().first().syncStatus, SyncStatus::synced);
        // 31 px is about 2.07 quarters, so it snaps to two: A moves 30 minutes to 09:30 and
        // becomes modified.
        drag(31);
        QCOMPARE(m_state->plannedEntries().first().timeRangeText(), QString("[09:30 - 10:30]"));
        QCOMPARE(m_state->plannedEntries().first().syncStatus, SyncStatus::modified);
        // A move changes the entry only locally; no update is sent to ClickUp.
        QVERIFY(m_clickUp->calls(FakeClickUpAPI::updateTimeEntryOp).isEmpty());
    }

    void editsDurations() {
        // 50 minutes shows as 0 h 50 min; the minutes field steps by 15, so one step down gives
        // 35.
        DurationEditorDialog fifty(50 * 60);
        QCOMPARE(fifty.hours(), 0);
        QCOMPARE(fifty.minutes(), 50);
        fifty.minutesField()->stepDown();
        QCOMPARE(fifty.minutes(), 35);

        // Thirteen hours stays 13 in the hours field.
        DurationEditorDialog long13(13 * 3600);
        QCOMPARE(long13.hours(), 13);

        DurationEditorDialog editor(3600);
        QVERIFY(editor.saveButton()->isEnabled());
        // A zero duration cannot be saved.
        editor.setDuration(0);
        QVERIFY(!editor.saveButton()->isEnabled());
        editor.presetButton("15m")->click();
        QCOMPARE(editor.totalSeconds(), 900.0);
        QVERIFY(editor.saveButton()->isEnabled());
        // A preset sets the time without closing or accepting the dialog.
        QVERIFY(!editor.isVisible() || editor.result() == 0);
        editor.presetButton("2h")->click();
        QCOMPARE(editor.hours(), 2);
        QCOMPARE(editor.minutes(), 0);
        // From 2 h, one step up on the hours field gives 3 h, which is 10800 s.
        editor.hoursField()->stepUp();
        QCOMPARE(editor.totalSeconds(), 3 * 3600.0);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Ctrl+Return accepts the dialog.
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }

    void showsTheHeader() {
        // Before seeding, the header shows an empty day: nothing planned, no logged total, no sync
        // button and no banner.
        TimelineHeader header(*m_state);
        header.show();
        QCOMPARE(header.dateLabel()->text(), QLocale().toString(day, "dddd, MMM d"));
        QCOMPARE(header.plannedCountLabel()->text(), QString("0 planned"));
        QCOMPARE(header.plannedTotalLabel()->text(), QString("0h 00m"));
        QVERIFY(header.loggedTotalLabel()->isHidden());
        QVERIFY(header.syncButton()->isHidden());
        QVERIFY(header.banner()->isHidden());

        // A's 1 h 30 and C's 30 minutes make the 2h 00m; the ClickUp entry's 45 minutes become the
        // logged total.
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:30")),
              plannedEntry("B", at(day, "11:00"), at(day, "11:15"), SyncStatus::deleted, QString("ce-b")),
              plannedEntry("C", at(day, "12:00"), at(day, "12:30"), SyncStatus::synced, QString("ce-c"))},
             {finishedEntry("x", at(day, "07:00"), 45)});
        // B, deleted, is not on the timeline and so not in the count or the total.
        QCOMPARE(header.plannedCountLabel()->text(), QString("2 planned"));
        QCOMPARE(header.plannedTotalLabel()->text(), QString("2h 00m"));
        QVERIFY(!header.loggedTotalLabel()->isHidden());
        QCOMPARE(header.loggedTotalLabel()->text(), QString("0h 45m"));
        QVERIFY(!header.syncButton()->isHidden());
        QCOMPARE(header.syncButton()->text(), QString("Sync (2)"));

        // A refused drop shows in the banner; a stored error takes its place with "Sync failed: ".
        QVERIFY(!m_state->addDroppedTask(DraggableTask{"a", "A2", "", 3600}, at(day, "09:30")));
        QVERIFY(!header.banner()->isHidden());
        QCOMPARE(header.bannerText()->text(),
                 QString("Cannot add dropped task: overlaps with existing entry"));
        // An HTTP 500 error set on the state replaces the drop message in the banner.
        m_state->setError(APIError::httpError(500, QString("boom")));
        QVERIFY(header.bannerText()->text().startsWith("Sync failed: "));
        // Dismissing the banner hides it.
        header.dismissButton()->click();
        QVERIFY(header.banner()->isHidden());

        // Next moves the selected date on by a day; Today brings it back to the test day.
        header.nextButton()->click();
        QTRY_COMPARE(m_state->selectedDate(), day.addDays(1).startOfDay());
        QCOMPARE(header.dateLabel()->text(), QLocale().toString(day.addDays(1), "dddd, MMM d"));
        header.todayButton()->click();
        QTRY_COMPARE(m_state->selectedDate(), day.startOfDay());
    }

    // The header hands no team to the sync: the state sends to the team whose entries it loaded last,
    // and without one sends nothing.
    void syncsForTheLoadedTeam() {
        // The entries come from the store alone and no team's entries have been loaded, so the
        // sync makes no call.
        m_rig->store.saveEntries({plannedEntry("A", at(day, "09:00"), at(day, "10:00"))}, at(day, "12:00"));
        m_state->loadPlannedEntries();
        TimelineHeader header(*m_state);
        header.syncButton()->click();
        QTRY_VERIFY(!m_state->isSyncing());
        QVERIFY(m_clickUp->calls().isEmpty());

        // A second team, loaded last, is the one the sync must send to.
        const QString otherTeam = onHeap(u"4242");
        awaitTask(m_state->loadExistingEntries(otherTeam));
        // The load's own calls are cleared so that only the sync's calls remain.
        m_clickUp->clearCalls();
        header.syncButton()->click();
        QTRY_COMPARE(m_state->entriesNeedingSync(), 0);
        QTRY_VERIFY(!m_state->isSyncing());
        // The sync fetches the team's entries, creates the one local entry, then fetches again.
        QCOMPARE(m_clickUp->operations(),
                 (QStringList{FakeClickUpAPI::getTimeEntriesOp, FakeClickUpAPI::createTimeEntryOp,
                              FakeClickUpAPI::getTimeEntriesOp}));
        // Every call goes to the team loaded last.
        for (const FakeClickUpAPI::Call& call : m_clickUp->calls()) {
            QCOMPARE(call.teamId, otherTeam);
        }
    }

    void hostsHeaderAndGrid() {
        // The timeline holds both the header and the grid.
        DayPlanningTimeline timeline(*m_state);
        timeline.resize(700, 600);
        timeline.show();
        QVERIFY(QTest::qWaitForWindowExposed(&timeline));
        // The grid keeps at least its 1040 px minimum, though the timeline is only 600 px high.
        QVERIFY(timeline.grid()->height() >= 1040);
    }
};

PENDLOW_TEST_MAIN(DayTimelineTest)
#include "tst_DayTimeline.moc"
