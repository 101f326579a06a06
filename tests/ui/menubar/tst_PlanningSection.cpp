// The planning tab: weeks in order with their clients and tasks, which weeks and clients are open
// (also while a search text forces them open), the filter, the ClickUp search results below the
// weeks, the hints (Tools not configured, its token in a locked keyring), empty, loading and error
// states, the rows' names and hours, and starting a timer from a planned task.
#include "support/AppStateFixture.h"
#include "support/FakeSecretStore.h"
#include "support/PlanningSamples.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "ui/kit/DisclosureHeader.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/kit/SectionMessage.h"
#include "ui/kit/TaskContextMenu.h"
#include "ui/menubar/ClickUpSearchSection.h"
#include "ui/menubar/ClientGroupView.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PlanningSection.h"
#include "ui/menubar/PlanningTaskRow.h"
#include "ui/menubar/WeekPlanView.h"

#include <QLabel>

#include <memory>

// Registering these two enums as metatypes lets the data-driven rows of
// toolsSetupOfTheConfiguration carry them through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(SecretStore::Access)
Q_DECLARE_METATYPE(PlanningSection::ToolsSetup)

namespace {
// 2 March 2026 is the Monday of week 10.
const QDateTime kWeekTen(QDate(2026, 3, 2), QTime(9, 0));

QString text(const QWidget* widget, const QString& name) {
    const auto* label = widget->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Each week as "Title (count)", followed by its open clients as "  Client: id,id" (or
// "  Client: closed").
QStringList outline(const PlanningSection& section) {
    // A week that has no ClientGroupView below it adds only its title line, which is how the
    // expected outlines show closed weeks, for example "Week 12 (1)" with nothing under it.
    QStringList lines;
    for (const WeekPlanView* week : section.findChildren<WeekPlanView*>()) {
        lines << text(week, "weekTitle") + u' ' + text(week, "taskCount");
        for (const ClientGroupView* client : week->findChildren<ClientGroupView*>()) {
            QStringList ids;
            for (const PlanningTaskRow* row : client->findChildren<PlanningTaskRow*>()) {
                // Ids are joined in the order the rows are found, so "t5,t4,t1" checks the sort of
                // the rows inside a client.
                ids << row->task().clickUpTaskId;
            }
            lines << QStringLiteral("  ") + client->clientGroup().clientName + QStringLiteral(": ") +
                         (client->isOpen() ? ids.join(u',') : QStringLiteral("closed"));
        }
    }
    return lines;
}

// Only messages whose direct parent is the section are kept; an error kind gets the "error: "
// prefix, so one list checks both the text and the kind.
QStringList messages(const PlanningSection& section) {
    QStringList texts;
    for (const SectionMessage* message : section.findChildren<SectionMessage*>()) {
        if (message->parentWidget() == &section) { // not those of the search results
            texts << (message->kind() == SectionMessage::Kind::error ? QStringLiteral("error: ")
                                                                     : QString()) +
                         message->text();
        }
    }
    return texts;
}

// A spinner counts only when the section itself is its parent, so spinners deeper in the tree do
// not make the header count as loading.
bool headerSpins(const PlanningSection& section) {
    const auto spinners = section.findChildren<ProgressIndicator*>();
    return std::any_of(spinners.begin(), spinners.end(), [&section](const ProgressIndicator* spinner) {
        return spinner->parentWidget() == &section;
    });
}

// Returns the first week whose title label matches exactly, for example "Week 10", or nullptr when
// no week has that title.
WeekPlanView* week(const PlanningSection& section, const QString& title) {
    for (WeekPlanView* view : section.findChildren<WeekPlanView*>()) {
        if (text(view, "weekTitle") == title) {
            return view;
        }
    }
    return nullptr;
}

// An unknown week gives an empty list, so the loop finds nothing and the function returns nullptr.
ClientGroupView* client(const PlanningSection& section, const QString& weekTitle, const QString& name) {
    WeekPlanView* view = week(section, weekTitle);
    for (ClientGroupView* group : view ? view->findChildren<ClientGroupView*>() : QList<ClientGroupView*>()) {
        if (group->clientGroup().clientName == name) {
            return group;
        }
    }
    return nullptr;
}

// A failed QVERIFY here returns only from this helper; QTest still records the failure for the
// running test.
void click(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}
} // namespace

// init builds a new fixture and section for each test function, and cleanup destroys them, so no
// open week, search text or keyring state carries over to the next test.
class PlanningSectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;
    // The section is built on the fixture's state objects, so cleanup resets it before the
    // fixture.
    std::unique_ptr<PlanningSection> m_section;

    AppState& state() { return m_fixture->state(); }

    // Five tasks in week 10, one in week 12 and one with no week, which shows under "Unscheduled".
    // The statuses are mixed ("other", " In Review " with padding and capitals, "in progress", and
    // the default), and "acme" differs from "Acme" only by case. Together they exercise the status
    // and client sorting.
    void fetchTheUsualPlanning() {
        m_fixture->fetchPlanning({
            plannedTask("t1", "Acme - Website - Fix login", {"10"}, "other"),
            plannedTask("t2", "Beta - Report", {"10"}),
            plannedTask("t3", "acme - lower-case client", {"10"}),
            plannedTask("t4", "Acme - Deploy", {"10"}, " In Review "),
            plannedTask("t5", "Acme - Release notes", {"10"}, "in progress"),
            plannedTask("t6", "Beta - Next week", {"12"}),
            plannedTask("t7", "Gamma - Someday"),
        });
    }

private Q_SLOTS:
    void init() {
        // With the clock fixed at kWeekTen, week 10 is the current week, and that is the week that
        // opens after each fetch.
        m_fixture = std::make_unique<AppStateFixture>(kWeekTen);
        m_fixture->configureClickUp();
        m_fixture->configureTools();
        m_section =
            std::make_unique<PlanningSection>(*state().planningState(), *state().searchState(),
                                              state().avatarImages(), MenuBarView::taskActions(state()));
        // Binding connects the section to the app state, so the fetches, search texts and expanded
        // weeks set on state() show up in the section.
        MenuBarView::bindPlanningSection(*m_section, state());
        // 340 px wide like the popover, and 600 px high so every week fits on screen.
        m_section->resize(340, 600);
        m_section->show();
    }

    void cleanup() {
        m_section.reset();
        m_fixture.reset();
    }

    void weeksClientsAndTasksInOrder() {
        fetchTheUsualPlanning();
        // The current week opens after the fetch; clients by name, capitals first; tasks by status,
        // keeping the server's order within a status.
        QCOMPARE(outline(*m_section), (QStringList{
                                          "Week 10 (5)",
                                          "  Acme: t5,t4,t1",
                                          "  Beta: t2",
                                          "  acme: t3",
                                          "Week 12 (1)",
                                          "Unscheduled (1)",
                                      }));
        // After a plain fetch there is no hint, empty text or error row.
        QVERIFY(messages(*m_section).isEmpty());
        // The ClickUp search block exists only while a search text is set, and here there is none.
        QVERIFY(!m_section->searchSection());
    }

    void headersOpenAndCloseWeeksAndClients() {
        fetchTheUsualPlanning();
        click(week(*m_section, "Week 12")->header());
        // Week 10 was already open from the fetch, so clicking week 12 adds 12 to the stored set.
        QCOMPARE(state().planningState()->expandedWeeks(), (QSet<int>{10, 12}));
        click(week(*m_section, "Week 10")->header());
        QCOMPARE(state().planningState()->expandedWeeks(), QSet<int>{12});
        QCOMPARE(outline(*m_section),
                 (QStringList{"Week 10 (5)", "Week 12 (1)", "  Beta: t6", "Unscheduled (1)"}));

        // The client header toggles only that client; week 12 stays open.
        click(client(*m_section, "Week 12", "Beta")->header());
        QCOMPARE(outline(*m_section),
                 (QStringList{"Week 10 (5)", "Week 12 (1)", "  Beta: closed", "Unscheduled (1)"}));
        // A refresh keeps the closed client closed, and opens the current week again.
        fetchTheUsualPlanning();
        // The client's closed flag survives the refresh.
        QCOMPARE(client(*m_section, "Week 12", "Beta")->isOpen(), false);
        QVERIFY(week(*m_section, "Week 10")->isOpen());
    }

    void aSearchTextOpensEverything() {
        fetchTheUsualPlanning();
        // Acme is closed before the search to show that the search text opens it anyway.
        click(client(*m_section, "Week 10", "Acme")->header());
        // The match ignores case: "ACME" finds both the Acme and the acme clients. Beta's task
        // drops out, and the week count becomes 4 (t1, t3, t4, t5). Week 12 and Unscheduled have
        // no match, so they are not shown.
        state().searchState()->setSearchText(QStringLiteral("ACME"));
        // The client part of the name matches; both weeks' matching tasks show, open.
        QCOMPARE(outline(*m_section), (QStringList{"Week 10 (4)", "  Acme: t5,t4,t1", "  acme: t3"}));

        // Clicks change what is stored, not what shows, while the text stays.
        click(week(*m_section, "Week 10")->header());
        // Week 10 was the only stored week, so closing it leaves the stored set empty even though
        // the week still shows open.
        QCOMPARE(state().planningState()->expandedWeeks(), QSet<int>{});
        click(client(*m_section, "Week 10", "Acme")->header()); // opens the closed flag again
        click(client(*m_section, "Week 10", "acme")->header()); // closes this one
        QCOMPARE(outline(*m_section), (QStringList{"Week 10 (4)", "  Acme: t5,t4,t1", "  acme: t3"}));

        // Without the text the stored choices show again.
        state().planningState()->setExpandedWeeks({10});
        state().searchState()->setSearchText(QString());
        QCOMPARE(outline(*m_section), (QStringList{"Week 10 (5)", "  Acme: t5,t4,t1", "  Beta: t2",
                                                   "  acme: closed", "Week 12 (1)", "Unscheduled (1)"}));
        // A closed week forgets its clients' choices: they open again with it.
        state().planningState()->setExpandedWeeks({});
        // Closing week 10 and opening it again resets its clients, so acme, closed by a click
        // before, is open again.
        state().planningState()->setExpandedWeeks({10});
        QCOMPARE(client(*m_section, "Week 10", "acme")->isOpen(), true);
    }

    void searchResultsBelowTheWeeks_data() {
        // searchShown says whether the ClickUp block exists, and divider says whether a separator
        // stands between the weeks and that block.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("weeks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<bool>("divider");
        // Two characters are too short for a ClickUp search; only the local "no match" line shows.
        QTest::newRow("two characters, no match")
            << "zz" << QStringList{} << QStringList{"No local tasks match 'zz'"} << false << false;
        // At three characters the search block appears. With no local weeks left, no divider is
        // needed.
        QTest::newRow("three characters, no match")
            << "zzz" << QStringList{} << QStringList{"No local tasks match 'zzz'"} << true << false;
        // "Bet" matches Beta in week 10 and week 12, and the search block follows them with a
        // divider.
        QTest::newRow("three characters matching")
            << "Bet" << QStringList{"Week 10 (1)", "Week 12 (1)"} << QStringList{} << true << true;
        // "t7" matches t7's id, not its name; being two characters, it opens no search block.
        QTest::newRow("two characters matching by id")
            << "t7" << QStringList{"Unscheduled (1)"} << QStringList{} << false << false;
        const QString twoFlags = QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7");
        // The expected results treat this text as two characters, the same as "zz", so it shows no
        // search block.
        QTest::newRow("two characters of four code units")
            << twoFlags << QStringList{} << QStringList{"No local tasks match '" + twoFlags + "'"} << false
            << false;
    }

    void searchResultsBelowTheWeeks() {
        QFETCH(QString, text);
        QFETCH(QStringList, weeks);
        QFETCH(QStringList, lines);
        QFETCH(bool, searchShown);
        QFETCH(bool, divider);
        fetchTheUsualPlanning();
        state().searchState()->setSearchText(text);
        QStringList shownWeeks;
        for (const WeekPlanView* view : m_section->findChildren<WeekPlanView*>()) {
            // ::text is qualified because the QString named text, fetched above, hides the helper
            // inside this function.
            shownWeeks << ::text(view, "weekTitle") + u' ' + ::text(view, "taskCount");
        }
        QCOMPARE(shownWeeks, weeks);
        QCOMPARE(messages(*m_section), lines);
        QCOMPARE(m_section->searchSection() != nullptr, searchShown);
        QCOMPARE(m_section->findChild<QWidget*>(QStringLiteral("divider")) != nullptr, divider);
        if (searchShown) {
            // A newly shown search block starts expanded and visible.
            QVERIFY(m_section->searchSection()->isExpanded());
            QVERIFY(m_section->searchSection()->isVisible());
        }
    }

    void theSearchResultsStayTheSameBlockWhileShown() {
        fetchTheUsualPlanning();
        state().searchState()->setSearchText(QStringLiteral("Acme"));
        ClickUpSearchSection* first = m_section->searchSection();
        // The block is collapsed by hand to check below that the same object is kept.
        first->setExpanded(false);
        // Another keystroke, a refresh: the same block, still collapsed.
        state().searchState()->setSearchText(QStringLiteral("Acme "));
        fetchTheUsualPlanning();
        // Neither another keystroke nor a refresh replaces the block, so the collapsed state the
        // user chose is kept.
        QCOMPARE(m_section->searchSection(), first);
        QVERIFY(!first->isExpanded());
        // Gone and back: a new block, expanded.
        state().searchState()->setSearchText(QStringLiteral("Ac"));
        // Two characters remove the block; the next one of three characters is a new object with
        // the default expanded state.
        QVERIFY(!m_section->searchSection());
        state().searchState()->setSearchText(QStringLiteral("Acm"));
        QVERIFY(m_section->searchSection());
        QVERIFY(m_section->searchSection()->isExpanded());
    }

    void statesWithoutWeeks_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // With Tools not configured, the hint replaces everything else, even while a search text
        // is set.
        QTest::newRow("not configured") << false << "" << QStringList{PlanningSection::configureHint};
        QTest::newRow("not configured, searching")
            << false << "abc" << QStringList{PlanningSection::configureHint};
        // Configured, but nothing fetched yet, so the section says that there are no planning
        // tasks.
        QTest::newRow("no planning") << true << "" << QStringList{"No planning tasks"};
    }

    void statesWithoutWeeks() {
        QFETCH(bool, configured);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        if (!configured) {
            // Removing the Tools token from the fixture's keychain and reloading the configuration
            // leaves Tools unconfigured.
            m_fixture->keychain.removeItem(QStringLiteral("tools-ws-token"));
            awaitTask(state().loadConfiguration());
        }
        state().searchState()->setSearchText(text);
        QCOMPARE(messages(*m_section), lines);
        // In no state of this table does the ClickUp search block appear.
        QVERIFY(!m_section->searchSection());
    }

    // What the configuration as loaded says of the Tools setup: configured, or why not. Only a token
    // that could not be read while the address and the user key are set blames the keyring.
    void toolsSetupOfTheConfiguration_data() {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("userKey");
        QTest::addColumn<SecretStore::Access>("access");
        QTest::addColumn<PlanningSection::ToolsSetup>("setup");
        using Setup = PlanningSection::ToolsSetup;
        using Access = SecretStore::Access;
        QTest::newRow("configured") << true << "key" << Access::available << Setup::configured;
        // Once the token has been read, a keyring locked later does not change the result: it is
        // still configured.
        QTest::newRow("configured, the keyring locked since")
            << true << "key" << Access::locked << Setup::configured;
        QTest::newRow("no token") << false << "key" << Access::available << Setup::notConfigured;
        // Without a user key the setup is just not configured, even with a locked keyring.
        QTest::newRow("no user key, keyring locked") << false << "" << Access::locked << Setup::notConfigured;
        QTest::newRow("token unread, keyring locked")
            << false << "key" << Access::locked << Setup::keyringLocked;
        QTest::newRow("token unread, no keyring")
            << false << "key" << Access::unavailable << Setup::noKeyring;
    }

    void toolsSetupOfTheConfiguration() {
        QFETCH(bool, token);
        QFETCH(QString, userKey);
        QFETCH(SecretStore::Access, access);
        QFETCH(PlanningSection::ToolsSetup, setup);
        AppConfiguration configuration;
        configuration.toolsUrl = QStringLiteral("https://tools.example.com/");
        configuration.userKey = userKey;
        if (token) {
            configuration.toolsWSToken = QStringLiteral("ws-token");
        }
        // toolsSetupOf is called statically on the configuration and the access value alone, with
        // no section or state involved.
        QCOMPARE(PlanningSection::toolsSetupOf(configuration, access), setup);
    }

    // The Tools address and the user key are set, and the keyring is locked (its unlock prompt
    // cancelled): the planning says that the keyring is locked and what to do, not "Configure Tools";
    // once the keyring could be read, the planning is back.
    void keyringLockedIsSaidInsteadOfConfigure() {
        FakeSecretStore secrets;
        // Answering every read with "cancelled" acts like a dismissed unlock prompt, so the token
        // stays unread.
        secrets.answer = FakeSecretStore::Outcome::cancelled;
        // This sets the Tools address and user key, so only the missing token is left to blame on
        // the keyring.
        m_fixture->storeToolsSettings();
        // A separate AppState is built on this secret store so that its configuration reads
        // through the cancelling store instead of the fixture's keychain.
        AppState state(m_fixture->clickUp, m_fixture->tools, secrets, m_fixture->settings,
                       m_fixture->notifications, m_fixture->toasts, m_fixture->panels);
        PlanningSection section(*state.planningState(), *state.searchState(), state.avatarImages(),
                                MenuBarView::taskActions(state));
        MenuBarView::bindPlanningSection(section, state);
        // .finished confirms that loading completed even though the token could not be read.
        QVERIFY(awaitTask(state.loadConfiguration()).finished);
        QCOMPARE(state.keychainAccess(), SecretStore::Access::locked);
        QCOMPARE(messages(section),
                 QStringList{QStringLiteral("error: ") + PlanningSection::keyringLockedHint});
        QVERIFY(PlanningSection::keyringLockedHint.startsWith(
            QStringLiteral("Keyring Locked. Unlock the keyring ")));

        // The popover opened: the keyring may ask again, and this time it is unlocked.
        state.setIsPopoverVisible(true);
        secrets.answer = FakeSecretStore::Outcome::found;
        // The store now answers with the token, so the next load reads it and Tools counts as
        // configured.
        secrets.values.insert(QStringLiteral("tools-ws-token"), onHeap(u"ws-token"));
        QVERIFY(awaitTask(state.loadConfiguration()).finished);
        QCOMPARE(state.keychainAccess(), SecretStore::Access::available);
        // Configured but nothing fetched: the ordinary empty message replaces the keyring hint.
        QCOMPARE(messages(section), QStringList{QStringLiteral("No planning tasks")});
    }

    void firstLoadShowsOnlyTheSpinner() {
        // While held, the fake Tools client keeps the planning request pending until release(), so
        // the loading state can be inspected.
        m_fixture->tools.hold();
        m_fixture->tools.planning = {{plannedTask("t1", "Acme - A", {"10"})}, std::nullopt};
        auto fetch = state().planningState()->fetchPlanning(QString(), QString(), std::nullopt);
        // QTRY waits until the fetch has reached the fake client, so the section is actually in
        // the loading state.
        QTRY_COMPARE(m_fixture->tools.waiting(), 1);
        QVERIFY(headerSpins(*m_section));
        QVERIFY(messages(*m_section).isEmpty());
        // On the first load nothing but the header spinner shows: no message and no weeks.
        QVERIFY(outline(*m_section).isEmpty());

        m_fixture->tools.release();
        awaitTask(std::move(fetch));
        QVERIFY(!headerSpins(*m_section));
        QCOMPARE(outline(*m_section), (QStringList{"Week 10 (1)", "  Acme: t1"}));

        // A later refresh keeps the weeks on screen, the same rows, and shows no spinner.
        const PlanningTaskRow* row = m_section->findChild<PlanningTaskRow*>();
        m_fixture->tools.hold();
        auto again = state().planningState()->fetchPlanning(QString(), QString(), std::nullopt);
        QTRY_COMPARE(m_fixture->tools.waiting(), 1);
        QVERIFY(!headerSpins(*m_section));
        // Two lines: the week 10 title and its Acme client.
        QCOMPARE(outline(*m_section).size(), 2);
        QCOMPARE(m_section->findChild<PlanningTaskRow*>(), row);
        m_fixture->tools.release();
        awaitTask(std::move(again));
    }

    void errorBelowTheWeeks() {
        fetchTheUsualPlanning();
        m_fixture->failPlanning(std::make_exception_ptr(APIError::httpError(503, std::nullopt)));
        // The failed refresh keeps all six outline lines of the earlier fetch: Week 10 with its
        // three clients, Week 12 and Unscheduled.
        QCOMPARE(outline(*m_section).size(), 6);
        QCOMPARE(messages(*m_section), QStringList{"error: Server error: 503"});
        // The error row is the last thing in the section.
        const auto* error = m_section->findChildren<SectionMessage*>().constLast();
        // QTRY gives the layout time to place the new error row, which must sit below the last
        // week.
        QTRY_VERIFY(error->geometry().top() >
                    m_section->findChildren<WeekPlanView*>().constLast()->geometry().bottom());
    }

    void taskRows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("hoursShown");
        const QString longTitle = QStringLiteral("Migrate the customer portal to the new API");
        // The "Acme - " prefix becomes the client. The colon, the "#bug" tag and the "+3 days
        // planned" tail are removed, leaving "Fix login". "2" hours shows as "2.0h".
        QTest::newRow("client part removed, cleaned") << "Acme - Fix: login #bug +3 days planned"
                                                      << "2"
                                                      << "Acme"
                                                      << "Fix login"
                                                      << "Fix login"
                                                      << "2.0h";
        // The title is 42 characters. It shows as its first 27 plus "..." (30 in all), and the
        // tooltip keeps the whole title. 1.25 hours shows as "1.2h".
        QTest::newRow("long title cut at 27 and dots")
            << "Acme - " + longTitle << "1.25"
            << "Acme" << longTitle.left(27) + "..." << longTitle << "1.2h";
        // Thirty characters with no " - " separator: the whole name is both the client and the
        // shown name, and exactly 30 characters are kept uncut.
        QTest::newRow("30 characters whole")
            << QStringLiteral("x").repeated(30) << "0.5" << QStringLiteral("x").repeated(30)
            << QStringLiteral("x").repeated(30) << QStringLiteral("x").repeated(30) << "0.5h";
        // The surrounding spaces are trimmed, and zero hours means the row has no hours label at
        // all, compared here as an empty string.
        QTest::newRow("no client part") << "  Standalone task  "
                                        << "0"
                                        << "Standalone task"
                                        << "Standalone task"
                                        << "Standalone task"
                                        << "";
        // An empty name forms a client group with an empty name, and the row still shows its
        // hours.
        QTest::newRow("empty name") << ""
                                    << "3"
                                    << ""
                                    << ""
                                    << ""
                                    << "3.0h";
    }

    void taskRows() {
        QFETCH(QString, name);
        QFETCH(QString, hours);
        QFETCH(QString, client);
        QFETCH(QString, shown);
        QFETCH(QString, tooltip);
        QFETCH(QString, hoursShown);
        m_fixture->fetchPlanning({plannedTask("t1", name, {"10"}, "in progress", hours)});
        // ::client is qualified because the QString named client, fetched above, hides the helper.
        const ClientGroupView* group = ::client(*m_section, "Week 10", client);
        // On failure, the message prints the whole outline, so the client name the row actually
        // got is visible.
        QVERIFY2(group, qPrintable(outline(*m_section).join(u'\n')));
        const PlanningTaskRow* row = group->findChild<PlanningTaskRow*>();
        QCOMPARE(text(row, "taskName"), shown);
        QCOMPARE(row->findChild<QLabel*>("taskName")->toolTip(), tooltip);
        QCOMPARE(row->findChild<QLabel*>("hours") ? text(row, "hours") : QString(), hoursShown);
    }

    void startTimerFromAPlannedTask_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("notifies") << false;
        QTest::newRow("silent mode") << true;
    }

    void startTimerFromAPlannedTask() {
        QFETCH(bool, silent);
        if (silent) {
            // In silent mode, the timer start must not produce a "timerStarted:" notification,
            // which the last check compares against this flag.
            m_fixture->enableSilentMode();
        }
        m_fixture->fetchPlanning({plannedTask("86abc", "Acme - Fix login", {"10"})});
        PlanningTaskRow* row = m_section->findChild<PlanningTaskRow*>();
        // A plain click starts nothing.
        QTest::mouseClick(row, Qt::LeftButton);
        // The short wait gives an asynchronous start, if one were triggered, time to reach the
        // fake ClickUp client before the check.
        QTest::qWait(20);
        QVERIFY(m_fixture->clickUp.calls().isEmpty());

        // The menu is created on demand and owned here by the unique_ptr.
        std::unique_ptr<TaskContextMenu> menu(row->createContextMenu());
        QCOMPARE(menu->openAction()->isEnabled(), true);
        menu->startTimerAction()->trigger();
        QTRY_VERIFY(state().timerState()->activeTimer());
        // The checks confirm exactly one timer start, on task "86abc", the id of the planned task.
        m_fixture->checkOneTimerStart(QStringLiteral("86abc"));
        QCOMPARE(m_fixture->notifications.eventsStartingWith(QStringLiteral("timerStarted:")).isEmpty(),
                 silent);
    }
};

PENDLOW_TEST_MAIN(PlanningSectionTest)
#include "tst_PlanningSection.moc"
