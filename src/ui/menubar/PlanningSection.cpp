/*
 * Builds the planning tab's widget and rebuilds its body whenever the planning state, the search
 * state or the Tools setup changes. redraw takes a Content snapshot from PlanningState,
 * SearchState and the section's own closed-client set, and returns at once when it equals the last
 * one drawn. Otherwise it refills the spinner slot and the body in order: an explanation of why
 * nothing shows, or one WeekPlanView per filtered week; then the ClickUp search results once the
 * text is long enough; then any error. The search block is reused across redraws while it stays on
 * screen, and closed client groups are pruned to those still drawn.
 */
#include "ui/menubar/PlanningSection.h"

#include "core/CharacterTruncation.h"
#include "services/AppConfiguration.h"
#include "services/clickup/SearchState.h"
#include "services/tools/PlanningState.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/kit/RowStyle.h"
#include "ui/kit/SectionLayout.h"
#include "ui/kit/SectionMessage.h"
#include "ui/menubar/ClickUpSearchSection.h"
#include "ui/menubar/WeekPlanView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The indent given to every SectionMessage the section adds, so all messages line up.
constexpr int messageIndent = 8;
} // namespace

// The two layouts made here are filled only by redraw, which the constructor calls last so the
// section shows its state before any signal arrives.
PlanningSection::PlanningSection(PlanningState& planning, const SearchState& search,
                                 AvatarImageCache& pictures, TaskActions actions, QWidget* parent)
    : QWidget(parent)
    , m_planning(planning)
    , m_search(search)
    , m_pictures(pictures)
    , m_actions(std::move(actions))
    , m_spinnerSlot(new QHBoxLayout)
    , m_body(new QVBoxLayout) {
    setObjectName(QStringLiteral("planningSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Planning"), this);
    title->setObjectName(QStringLiteral("planningTitle"));
    title->setFont(RowStyle::font(12, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_spinnerSlot->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_spinnerSlot);
    layout->addLayout(header);

    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(4);
    layout->addLayout(m_body);

    // Any of these signals may change Content. Because redraw compares snapshots, a signal that
    // changes nothing drawn costs no rebuild.
    connect(&m_planning, &PlanningState::weekPlansChanged, this, &PlanningSection::redraw);
    connect(&m_planning, &PlanningState::isLoadingChanged, this, &PlanningSection::redraw);
    connect(&m_planning, &PlanningState::errorChanged, this, &PlanningSection::redraw);
    connect(&m_planning, &PlanningState::expandedWeeksChanged, this, &PlanningSection::redraw);
    connect(&m_search, &SearchState::searchTextChanged, this, &PlanningSection::redraw);
    redraw();
}

// When the setup is unchanged, Content stays equal and redraw returns early.
void PlanningSection::setToolsSetup(ToolsSetup setup) {
    m_toolsSetup = setup;
    redraw();
}

PlanningSection::ToolsSetup PlanningSection::toolsSetupOf(const AppConfiguration& configuration,
                                                          SecretStore::Access access) {
    // A configured server wins whatever the access. For example, with the address and user key
    // set, no token and access locked, the result is keyringLocked; with access unavailable it is
    // noKeyring; with any other access it is notConfigured.
    if (configuration.isToolsConfigured()) {
        return ToolsSetup::configured;
    }
    // The token is read only once the address and the user key are set; a read the secret store
    // held back gives none, whether or not the token is there.
    const bool tokenUnread =
        !configuration.toolsUrl.isEmpty() && !configuration.userKey.isEmpty() && !configuration.toolsWSToken;
    if (tokenUnread && access == SecretStore::Access::locked) {
        return ToolsSetup::keyringLocked;
    }
    if (tokenUnread && access == SecretStore::Access::unavailable) {
        return ToolsSetup::noKeyring;
    }
    return ToolsSetup::notConfigured;
}

ClickUpSearchSection* PlanningSection::searchSection() const {
    return m_searchSection;
}

// The expanded weeks and closed clients are part of the snapshot, so a toggle alone is enough to
// trigger a redraw.
PlanningSection::Content PlanningSection::currentContent() const {
    const PlanningState& planning = m_planning;
    Content content;
    content.toolsSetup = m_toolsSetup;
    content.hasPlans = !planning.weekPlans().isEmpty();
    content.searchText = m_search.searchText();
    content.filteredPlans = planning.filteredWeekPlans(content.searchText);
    // Loading matters only while there is nothing to show: a refresh leaves shown weeks alone.
    content.isLoading = planning.isLoading() && content.filteredPlans.isEmpty();
    content.expandedWeeks = planning.expandedWeeks();
    content.collapsedClients = m_collapsedClients;
    if (planning.error()) {
        content.error = planning.error()->description();
    }
    return content;
}

// remove returns false when the pair was absent, so the same call closes an open group and reopens
// a closed one.
void PlanningSection::toggleClient(int weekNumber, const QString& clientName) {
    const QPair<int, QString> key(weekNumber, clientName);
    if (!m_collapsedClients.remove(key)) {
        m_collapsedClients.insert(key);
    }
    redraw();
}

// Reusing the existing block keeps its state across redraws; m_searchSection is a QPointer, so it
// also reads null once the widget is deleted.
void PlanningSection::appendSearchSection() {
    if (!m_searchSection) {
        m_searchSection = new ClickUpSearchSection(m_search, m_pictures, m_actions, this);
    }
    m_body->addWidget(m_searchSection);
    m_searchSection->show();
}

// Only the configured setup goes on to the search-text cases. The other setups return after their
// hint, without search results, however long the text is.
bool PlanningSection::addEmptyMessage(const Content& content, bool showsSearch) {
    switch (content.toolsSetup) {
    case ToolsSetup::configured:
        break;
    case ToolsSetup::notConfigured:
        m_body->addWidget(
            new SectionMessage(SectionMessage::Kind::plain, configureHint, messageIndent, this));
        return false;
    case ToolsSetup::keyringLocked:
    case ToolsSetup::noKeyring:
        // Said as a warning, on as many lines as it takes.
        m_body->addWidget(new SectionMessage(
            SectionMessage::Kind::error,
            content.toolsSetup == ToolsSetup::keyringLocked ? keyringLockedHint : noKeyringHint,
            messageIndent, this));
        return false;
    }
    if (content.searchText.isEmpty()) {
        m_body->addWidget(new SectionMessage(SectionMessage::Kind::plain, QStringLiteral("No planning tasks"),
                                             messageIndent, this));
        return false;
    }
    m_body->addWidget(new SectionMessage(
        SectionMessage::Kind::plain, QStringLiteral("No local tasks match '") + content.searchText + u'\'',
        messageIndent, this));
    if (!showsSearch) {
        return false;
    }
    m_body->addSpacing(4);
    appendSearchSection();
    return true;
}

QSet<QPair<int, QString>> PlanningSection::addWeekPlans(const QList<WeekPlan>& plans) {
    QSet<QPair<int, QString>> clientsOnScreen;
    for (const WeekPlan& plan : plans) {
        QSet<QString> collapsed;
        // Picks out this week's closed clients from the set keyed by week and client.
        for (const auto& [week, client] : std::as_const(m_collapsedClients)) {
            if (week == plan.weekNumber) {
                collapsed.insert(client);
            }
        }
        auto* view = new WeekPlanView(m_planning, m_search, m_actions, plan, collapsed, this);
        // The week number is captured by value, so each view's toggle reaches its own week.
        connect(view, &WeekPlanView::clientToggleRequested, this,
                [this, week = plan.weekNumber](const QString& client) { toggleClient(week, client); });
        m_body->addWidget(view);
        for (const QString& client : view->shownClients()) {
            clientsOnScreen.insert({plan.weekNumber, client});
        }
    }
    return clientsOnScreen;
}

void PlanningSection::appendDividedSearchSection() {
    auto* divider = new QWidget(this);
    auto* dividerLayout = new QVBoxLayout(divider);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    QFrame* line = PopoverStyle::divider(divider);
    line->setObjectName(QStringLiteral("divider"));
    dividerLayout->addWidget(line);
    m_body->addWidget(divider);
    appendSearchSection();
}

// Callers reach this only while m_searchSection is set. Unparenting takes the widget out of the
// tree at once, and deleteLater frees it after pending events.
void PlanningSection::dropSearchSection() {
    // Made anew, expanded, when it comes back.
    m_searchSection->hide();
    m_searchSection->setParent(nullptr);
    m_searchSection->deleteLater();
    m_searchSection = nullptr;
}

void PlanningSection::redraw() {
    Content content = currentContent();
    if (m_shown && *m_shown == content) {
        return;
    }

    SectionLayout::clear(m_spinnerSlot);
    // The spinner shows only while a fetch runs and no plans exist at all; a filter that matches
    // nothing does not bring it up.
    if (content.isLoading && !content.hasPlans) {
        m_spinnerSlot->addWidget(new ProgressIndicator(10, this));
    }

    // The search results stay the same block while they remain on screen.
    if (m_searchSection) {
        // Taken out of the body before the body is cleared, so it can be added back below.
        m_body->removeWidget(m_searchSection);
    }
    SectionLayout::clear(m_body);
    // Counts characters, not UTF-16 units: "abc" shows the results, "ab" does not.
    const bool showsSearch = characterCount(content.searchText) >= searchSectionMinimumLength;
    bool searchShown = false;
    QSet<QPair<int, QString>> clientsOnScreen;
    // While loading with no matches, the else branch runs: addWeekPlans adds nothing, but three or
    // more characters of text still bring the divider and the search results.
    if (content.filteredPlans.isEmpty() && !content.isLoading) {
        searchShown = addEmptyMessage(content, showsSearch);
    } else {
        clientsOnScreen = addWeekPlans(content.filteredPlans);
        if (showsSearch) {
            appendDividedSearchSection();
            searchShown = true;
        }
    }
    // Results not shown this time are deleted, so they come back fresh next time.
    if (!searchShown && m_searchSection) {
        dropSearchSection();
    }
    if (content.error) {
        m_body->addWidget(
            new SectionMessage(SectionMessage::Kind::error, *content.error, messageIndent, this));
    }

    // A client group's closed state lasts only while the group is on screen.
    m_collapsedClients.intersect(clientsOnScreen);
    // The stored snapshot must hold the pruned set, which is what the next currentContent returns;
    // otherwise the next redraw would always find a difference and rebuild.
    content.collapsedClients = m_collapsedClients;
    m_shown = std::move(content);
}
