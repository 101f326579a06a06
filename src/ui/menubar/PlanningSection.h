#pragma once

#include "platform/secrets/SecretStore.h"
#include "services/tools/WeekPlan.h"
#include "ui/menubar/KeyringAccessText.h"
#include "ui/menubar/TaskActions.h"

#include <QPair>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

struct AppConfiguration;
class AvatarImageCache;
class ClickUpSearchSection;
class PlanningState;
class QHBoxLayout;
class QVBoxLayout;
class SearchState;

// The planning tab's content: the header "Planning" (with a progress indicator while the first
// fetch runs), the week plans filtered by the popover's search text, one WeekPlanView per week,
// and, from three characters of search text on, the ClickUp search results below them. Without
// plans it shows why: the Tools server is not configured, its token cannot be read (the keyring is
// locked, or there is none), there is no planning, or nothing matches the search. The planning state's
// error shows at the end. It follows the planning and search states as they change; its owner tells it
// how the Tools server is set up (MenuBarView::bindPlanningSection).
class PlanningSection : public QWidget {
    Q_OBJECT

public:
    // The characters of search text from which the ClickUp search results show.
    static constexpr int searchSectionMinimumLength = 3;

    // actions: what its rows ask for; pictures: the avatars of the search results.
    PlanningSection(PlanningState& planning, const SearchState& search, AvatarImageCache& pictures,
                    TaskActions actions, QWidget* parent = nullptr);

    // How the Tools server is set up, as the configuration last loaded has it.
    enum class ToolsSetup {
        configured,
        // No Tools token, address or user key: configureHint.
        notConfigured,
        // The address and the user key are set but the token could not be read: the keyring is locked
        // (keyringLockedHint), or there is no Secret Service (noKeyringHint).
        keyringLocked,
        noKeyring,
    };
    // Not configured until told.
    void setToolsSetup(ToolsSetup setup);
    // The setup of a configuration loaded while the secret store's access was `access`.
    static ToolsSetup toolsSetupOf(const AppConfiguration& configuration, SecretStore::Access access);

    // The ClickUp search results while they are on screen, else null.
    ClickUpSearchSection* searchSection() const;

    // The hint while the Tools server is not configured: it names the built-in Tools host (the host of
    // SettingsStore::defaultToolsUrl), whatever address is stored.
    static inline const QString configureHint =
        QStringLiteral("Configure Tools (tools.brisvane.com) in Settings");
    // The Tools address is set, and the token is in a keyring that is locked: what the timer's box says
    // in that case, for the planning.
    static inline const QString keyringLockedHint = KeyringAccessText::lockedTitle + QStringLiteral(". ") +
                                                    KeyringAccessText::unlockHint(QStringLiteral("planning"));
    static inline const QString noKeyringHint =
        KeyringAccessText::unavailableTitle + QStringLiteral(". ") + KeyringAccessText::unavailableHint;

private:
    // Everything the section is drawn from; it is redrawn only when this changes.
    struct Content {
        ToolsSetup toolsSetup = ToolsSetup::notConfigured;
        bool isLoading = false;
        bool hasPlans = false;
        QList<WeekPlan> filteredPlans;
        QString searchText;
        QSet<int> expandedWeeks;
        QSet<QPair<int, QString>> collapsedClients;
        std::optional<QString> error;
        bool operator==(const Content&) const = default;
    };

    Content currentContent() const;
    void redraw();
    void toggleClient(int weekNumber, const QString& clientName);
    // Puts the search results at the end of the body, made anew when they were not on screen.
    void appendSearchSection();
    // The steps of redraw, each adding to the body.
    // Why there are no plans to show; true when the search results follow the message.
    bool addEmptyMessage(const Content& content, bool showsSearch);
    // One view per week; returns the clients, by week, whose groups are on screen.
    QSet<QPair<int, QString>> addWeekPlans(const QList<WeekPlan>& plans);
    // A divider, then the search results.
    void appendDividedSearchSection();
    // Lets the search results go once they are off screen.
    void dropSearchSection();

    PlanningState& m_planning;
    const SearchState& m_search;
    AvatarImageCache& m_pictures;
    TaskActions m_actions;
    ToolsSetup m_toolsSetup = ToolsSetup::notConfigured;
    std::optional<Content> m_shown;
    // Clients the user has closed, by week; forgotten once they leave the screen.
    QSet<QPair<int, QString>> m_collapsedClients;
    QHBoxLayout* m_spinnerSlot;
    QVBoxLayout* m_body;
    QPointer<ClickUpSearchSection> m_searchSection;
};
