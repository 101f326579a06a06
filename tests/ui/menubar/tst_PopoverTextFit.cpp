// Text sized like the popover's geometry (a design size of N is N pixels): at the default popover
// size the worked-on names and the timer row's name are shown whole up to their own limits, the
// no-timer hint keeps to one line, and the no-timer box with four entries leaves the planning in view.
// The activity tab at the popover's 340 px with long texts: a save failure naming a long path wraps
// inside it and is shown whole, application names take the room beside them (bars still aligned and
// kept), and the empty and disabled states centre their symbol above their text. The planning's word
// on a locked or missing keyring wraps whole at the default size.
#include "core/SettingsFileService.h"
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/FakeClock.h"
#include "support/LayoutProblems.h"
#include "support/PlanningSamples.h"
#include "support/SettleEvents.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/UsageSamples.h"
#include "support/UsageTrackerRig.h"

#include "core/SettingsStore.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/SectionMessage.h"
#include "ui/kit/WrappingLabel.h"
#include "ui/menubar/AppUsageRow.h"
#include "ui/menubar/AppUsageSection.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PlanningSection.h"
#include "ui/menubar/TimeEntryGroupRow.h"
#include "ui/menubar/UsageShareBar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {
const QDateTime kNow(QDate(2026, 3, 2), QTime(15, 10));

TimeEntry entry(const QString& id, const QString& name, int minutes) {
    TimeEntry e = finishedEntry(id, kNow.addSecs(-3 * 3600), minutes);
    e.taskId = QStringLiteral("t-") + id;
    e.taskName = name;
    e.taskUrl = QUrl(QStringLiteral("https://app.clickup.com/t/t-") + id);
    e.status = TaskStatus::inProgress;
    return e;
}

// Realistic task names of an exact length in user-perceived characters.
QString nameOf(int length) {
    const QString text = QStringLiteral(
        "Acme Corporation - Checkout flow: payment provider switch and the refund emails for Beta");
    return text.left(length);
}

// The widget's frame in the coordinates of an ancestor.
QRect frameIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}
} // namespace

class PopoverTextFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;
    std::unique_ptr<MenuBarView> m_view;

    AppState& state() { return m_fixture->state(); }

    void showPopover() {
        m_view = std::make_unique<MenuBarView>(state(), SettingsFileService::shared());
        m_view->resize(MenuBarView::popoverWidth, int(MenuBarView::defaultHeight));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QCOMPARE(m_view->size(), QSize(340, 450));
    }

    template <class T>
    T* child(const char* name) const {
        T* found = m_view->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            qWarning("no child %s", name);
        }
        return found;
    }

    // The popover on its activity tab, tracking with the tracker given.
    void showActivity(UsageTrackerRig& tracker) {
        m_fixture->state().setAppUsageService(&tracker.service);
        m_fixture->settings.setIsAppUsageTrackingEnabled(true);
        m_fixture->loadConfiguration();
        MenuBarView::setSelectedTab(SettingsFileService::shared(), QStringLiteral("activity"));
        showPopover();
        QVERIFY(m_view->activityContent()->isVisible());
    }

    QStringList activityProblems() const { return layoutProblems(m_view->activityContent()); }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<AppStateFixture>();
        m_fixture->configureClickUp();
    }

    void cleanup() {
        m_view.reset();
        m_fixture.reset();
        MenuBarView::setSelectedTab(SettingsFileService::shared(), QStringLiteral("planning"));
    }

    // A design size of N is N pixels, like every width and height of the windows.
    void fontsAreSizedLikeTheGeometry() {
        QCOMPARE(PopoverStyle::font(12).pixelSize(), 12);
        QCOMPARE(PopoverStyle::font(11, QFont::DemiBold).pixelSize(), 11);
        QCOMPARE(PopoverStyle::monospacedFont(24, QFont::Bold).pixelSize(), 24);
        QCOMPARE(PopoverStyle::font(5.6).pixelSize(), 6);
        QCOMPARE(PopoverStyle::font(0.2).pixelSize(), 1);
        QCOMPARE(PopoverStyle::symbolSize(10, nullptr), 10);
    }

    void workedOnNamesAreShownWholeUpToTheirLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("35 characters, whole") << 35 << nameOf(35);
        QTest::newRow("36 characters, cut to 32 and ...") << 36 << nameOf(32) + QStringLiteral("...");
    }

    void workedOnNamesAreShownWholeUpToTheirLimit() {
        QFETCH(int, length);
        QFETCH(QString, shown);
        const FakeClock clock(kNow);
        state().worklogState()->setTimeEntries({entry(QStringLiteral("e1"), nameOf(length), 90)});
        showPopover();
        auto* row = child<TimeEntryGroupRow>("timeEntryGroupRow");
        QVERIFY(row);
        auto* name = row->findChild<ElidedLabel*>(QStringLiteral("taskName"));
        QCOMPARE(name->text(), shown);
        QVERIFY2(!name->isElided(), qPrintable(QStringLiteral("%1 px of text in %2 px")
                                                   .arg(name->fontMetrics().horizontalAdvance(shown))
                                                   .arg(name->contentsRect().width())));
    }

    // The name has the row's whole width below the elapsed time and the Stop button.
    void timerRowShowsFiftyCharactersWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString ticket =
            QStringLiteral("ACME-1234 Fix the export of invoices to CSV for the finance team");
        const QString portal = QStringLiteral("Implement the login redirect for the customer portal (SSO)");
        QTest::newRow("50 characters") << ticket.left(50) << ticket.left(50);
        QTest::newRow("51 characters: 47 and ...")
            << portal.left(51) << portal.left(47) + QStringLiteral("...");
    }

    void timerRowShowsFiftyCharactersWhole() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const FakeClock clock(kNow);
        state().timerState()->setActiveTimer(
            ActiveTimer{QStringLiteral("r1"), QStringLiteral("t1"), name, QUrl(), kNow.addSecs(-25 * 60)});
        showPopover();
        auto* label = child<ElidedLabel>("taskNameLabel");
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        QVERIFY2(!label->isElided(), qPrintable(QStringLiteral("%1 px of text in %2 px")
                                                    .arg(label->fontMetrics().horizontalAdvance(shown))
                                                    .arg(label->contentsRect().width())));
    }

    // Tools not configured: the planning's hint names the built-in Tools host, whole on its line.
    void toolsHintNamesTheBuiltInHostAndFits() {
        const QString host = QUrl(SettingsStore::defaultToolsUrl).host();
        QVERIFY(!host.isEmpty());
        QVERIFY(PlanningSection::configureHint.contains(host));
        QVERIFY(!state().configuration().isToolsConfigured());
        showPopover();
        const SectionMessage* hint = nullptr;
        for (const SectionMessage* message : m_view->findChildren<SectionMessage*>()) {
            if (message->text() == PlanningSection::configureHint) {
                hint = message;
            }
        }
        QVERIFY(hint && hint->isVisible());
        auto* label = hint->findChild<ElidedLabel*>(QStringLiteral("messageText"));
        QVERIFY(label);
        QVERIFY2(!label->isElided(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px")
                                .arg(label->fontMetrics().horizontalAdvance(PlanningSection::configureHint))
                                .arg(label->contentsRect().width())));
    }

    // The Tools token is in a keyring that is locked (or there is none): the planning says so, whole at
    // the popover's default size, on the lines it needs.
    void keyringHintsFit_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("hint");
        QTest::newRow("keyring locked")
            << int(PlanningSection::ToolsSetup::keyringLocked) << PlanningSection::keyringLockedHint;
        QTest::newRow("no keyring") << int(PlanningSection::ToolsSetup::noKeyring)
                                    << PlanningSection::noKeyringHint;
    }

    void keyringHintsFit() {
        QFETCH(int, setup);
        QFETCH(QString, hint);
        showPopover();
        m_view->planningSection()->setToolsSetup(PlanningSection::ToolsSetup(setup));
        settleEvents();
        const SectionMessage* shown = nullptr;
        for (const SectionMessage* message : m_view->findChildren<SectionMessage*>()) {
            if (message->text() == hint) {
                shown = message;
            }
        }
        QVERIFY(shown && shown->isVisible());
        const auto* label = shown->findChild<QLabel*>(QStringLiteral("messageText"));
        QVERIFY(label);
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px")
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->height())));
        QCOMPARE(layoutProblems(m_view->planningSection()), QStringList());
    }

    // No timer, four entries: the hint fits on one line, and the planning's title is in view
    // without scrolling.
    void noTimerBoxAndFourEntriesLeaveThePlanningInView() {
        const FakeClock clock(kNow);
        m_fixture->configureTools();
        state().worklogState()->setTimeEntries({
            entry(QStringLiteral("e1"), QStringLiteral("Beta Corp - Weekly report"), 40),
            entry(QStringLiteral("e2"), nameOf(35), 150),
            entry(QStringLiteral("e3"), QStringLiteral("Internal - Team meeting"), 45),
            entry(QStringLiteral("e4"), QStringLiteral("Gamma - Migration plan"), 30),
        });
        m_fixture->fetchPlanning(
            {plannedTask(QStringLiteral("86c2k9"), QStringLiteral("Acme - Fix login"), {QStringLiteral("10")},
                         QStringLiteral("code review"), QStringLiteral("2"))});
        showPopover();

        auto* hint = child<QLabel>("hintLabel");
        QVERIFY(hint);
        QVERIFY2(hint->height() < 2 * hint->fontMetrics().lineSpacing(),
                 qPrintable(QStringLiteral("hint %1 px high").arg(hint->height())));

        auto* scroll = child<QScrollArea>("contentScrollArea");
        auto* title = child<QWidget>("planningTitle");
        QVERIFY(scroll && title);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        const QRect titleInViewport(title->mapTo(scroll->viewport(), QPoint(0, 0)), title->size());
        QVERIFY2(scroll->viewport()->rect().contains(titleInViewport),
                 qPrintable(QStringLiteral("planning title at %1, viewport %2 high")
                                .arg(titleInViewport.y())
                                .arg(scroll->viewport()->height())));
    }

    // A save that fails on a long path: the red line wraps inside the path (it has no spaces) and
    // every line fits the section's width; nothing of it is cut.
    void activitySaveFailureWrapsInsideALongPath() {
        const FakeClock clock(kNow);
        QTemporaryDir root;
        const QString deep = root.path() + onHeap(u"/Pendlow-usage-data-of-the-build-machine-kept-on-the-"
                                                  u"shared-network-volume-of-the-team/usage");
        QVERIFY(QDir().mkpath(deep.section(QLatin1Char('/'), 0, -2)));
        AppUsageStorageService storage(deep);
        UsageTrackerRig tracker(m_fixture->settings, storage);
        showActivity(tracker);
        tracker.service.setTodaySessions({usagesamples::session(onHeap(u"code"), onHeap(u"Code"),
                                                                kNow.addSecs(-3600), kNow.addSecs(-1800))});
        // A file where the usage folder should be: the save fails naming the path.
        QFile blocker(deep);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        tracker.service.saveData();
        QVERIFY2(tracker.service.saveError().contains(deep), qPrintable(tracker.service.saveError()));
        QTRY_VERIFY(child<WrappingLabel>("activitySaveError"));
        settleEvents(5); // the section lays out its new content

        auto* failure = child<WrappingLabel>("activitySaveError");
        QVERIFY(failure && failure->isVisible());
        const QString whole = QStringLiteral("Usage data could not be saved: ") + tracker.service.saveError();
        QCOMPARE(failure->text(), whole);
        const QStringList lines = failure->lines();
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY(!failure->isElided());
        // Whole: the lines hold every character of the text, in order.
        QString joined = lines.join(QString());
        QString expected = whole;
        joined.remove(QLatin1Char(' '));
        expected.remove(QLatin1Char(' '));
        QCOMPARE(joined, expected);
        for (const QString& line : lines) {
            QVERIFY2(failure->fontMetrics().horizontalAdvance(line) <= failure->contentsRect().width(),
                     qPrintable(line));
        }
        QVERIFY(failure->height() >= int(lines.size()) * failure->fontMetrics().lineSpacing());
        const QRect area = m_view->activityContent()->rect();
        QVERIFY(area.contains(frameIn(failure, m_view->activityContent())));
        const QStringList problems = activityProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The failure at the very top of the tab pushes nothing out of it.
        QVERIFY(!child<AppUsageRow>("appUsageRow")->nameLabel()->isElided());
    }

    // Names longer than the usual 80 px take the room beside them: shown whole while the row has it,
    // all bars starting at one x and none narrower than its least width; a name longer than the row
    // can spare is cut with the row intact.
    void activityNamesUseTheRoomBesideThem_data() {
        QTest::addColumn<QString>("longName");
        QTest::addColumn<bool>("whole");
        QTest::newRow("Visual Studio Code") << "Visual Studio Code" << true;
        QTest::newRow("LibreOffice Impress") << "LibreOffice Impress" << true;
        QTest::newRow("longer than the row spares")
            << "Mozilla Firefox Developer Edition (Nightly build for testing)" << false;
    }

    void activityNamesUseTheRoomBesideThem() {
        QFETCH(QString, longName);
        QFETCH(bool, whole);
        const FakeClock clock(kNow);
        UsageTrackerRig tracker(m_fixture->settings);
        tracker.service.setTodaySessions({
            usagesamples::session(onHeap(u"long"), onHeap(longName), kNow.addSecs(-4 * 3600),
                                  kNow.addSecs(-2 * 3600)),
            usagesamples::session(onHeap(u"term"), onHeap(u"Terminal"), kNow.addSecs(-3600),
                                  kNow.addSecs(-1800)),
            usagesamples::session(onHeap(u"mail"), onHeap(u"Thunderbird"), kNow.addSecs(-1200),
                                  kNow.addSecs(-600)),
        });
        showActivity(tracker);
        const QList<AppUsageRow*> rows = m_view->findChildren<AppUsageRow*>(QStringLiteral("appUsageRow"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first()->nameLabel()->text(), longName);
        QCOMPARE(!rows.first()->nameLabel()->isElided(), whole);
        QVERIFY(rows.first()->nameLabel()->width() > AppUsageRow::nameWidth);
        const QWidget* content = m_view->activityContent();
        const int barX = frameIn(rows.first()->shareBar(), content).x();
        for (const AppUsageRow* row : rows) {
            QVERIFY(content->rect().contains(frameIn(row, content)));
            QCOMPARE(frameIn(row->shareBar(), content).x(), barX);
            QVERIFY(row->shareBar()->width() >= AppUsageRow::minimumBarWidth);
            QVERIFY(!row->durationLabel()->text().isEmpty());
        }
        QStringList problems = activityProblems();
        if (!whole) {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(QStringLiteral(" cut: ") + longName),
                     qPrintable(problems.first()));
            problems.clear();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The empty day's clock and the disabled state's chart sit centred above their texts.
    void activitySymbolsAreCentredAboveTheirText() {
        const FakeClock clock(kNow);
        UsageTrackerRig tracker(m_fixture->settings);
        showActivity(tracker);
        const QWidget* content = m_view->activityContent();
        const auto checkCentred = [](const QWidget* root, const QWidget* symbol, const QWidget* text) {
            QVERIFY(symbol && text && symbol->isVisible() && text->isVisible());
            const QRect symbolFrame = frameIn(symbol, root);
            const QRect textFrame = frameIn(text, root);
            QVERIFY2(std::abs(symbolFrame.center().x() - textFrame.center().x()) <= 1,
                     qPrintable(QStringLiteral("symbol at %1, text at %2")
                                    .arg(symbolFrame.center().x())
                                    .arg(textFrame.center().x())));
            QVERIFY(std::abs(textFrame.center().x() - root->rect().center().x()) <= 1);
            QVERIFY(symbolFrame.bottom() < textFrame.top());
        };
        checkCentred(content, content->findChild<QWidget*>(QStringLiteral("activityEmptySymbol")),
                     content->findChild<QWidget*>(QStringLiteral("activityEmpty")));
        const QStringList problems = activityProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // Tracking off: the section's invitation, at the popover's width.
        AppUsageSection section;
        section.setTrackingActive(false);
        section.resize(MenuBarView::popoverWidth, section.sizeHint().height());
        section.show();
        checkCentred(&section, section.findChild<QWidget*>(QStringLiteral("trackingDisabledSymbol")),
                     section.findChild<QWidget*>(QStringLiteral("trackingDisabled")));
    }
};

PENDLOW_TEST_MAIN(PopoverTextFitTest)
#include "tst_PopoverTextFit.moc"
