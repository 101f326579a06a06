/*
 * Holds the filter text and runs debounced searches on it. searchTextDidChange restarts a
 * single-shot timer, and its timeout starts search with the team id and text captured at that
 * change. Each search takes a new m_generation number, which clearSearch also bumps. After the
 * await, the search compares both the generation and the text to decide whether to publish results
 * and error, and whether to end isSearching.
 */
#include "services/clickup/SearchState.h"

#include "core/Attempt.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"

#include <QTextBoundaryFinder>

namespace {
constexpr auto category = Log::Category::api;

// Counts grapheme clusters, not UTF-16 units. An "e" followed by a combining accent counts 1, and
// an emoji built from several code points counts 1, so the minimum length counts what the user
// sees.
int userPerceivedLength(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

SearchState::SearchState(ClickUpClient& clickUpAPI, QObject* parent, std::chrono::milliseconds debounceDelay)
    : QObject(parent)
    , m_debounceDelay(debounceDelay)
    , m_clickUpAPI(clickUpAPI) {
    m_debounceTimer.setSingleShot(true);
    m_debounceTimer.setInterval(m_debounceDelay);
    connect(&m_debounceTimer, &QTimer::timeout, this, &SearchState::startPendingSearch);
}

void SearchState::setSearchText(const QString& text) {
    setIfChanged(m_searchText, text, this, &SearchState::searchTextChanged);
}

void SearchState::setClickUpResults(const QList<ClickUpSearchResult>& results) {
    setIfChanged(m_clickUpResults, results, this, &SearchState::clickUpResultsChanged);
}

void SearchState::setIsSearching(bool searching) {
    setIfChanged(m_isSearching, searching, this, &SearchState::isSearchingChanged);
}

void SearchState::setError(const std::optional<APIError>& error) {
    m_error = error;
    emit errorChanged();
}

void SearchState::searchTextDidChange(const QString& teamId) {
    // Each change cancels the waiting search, so of a burst of changes closer together than the
    // delay only the last one runs.
    m_debounceTimer.stop();
    if (userPerceivedLength(m_searchText) >= minimumQueryLength) {
        m_pendingTeamId = teamId;
        m_pendingQuery = m_searchText;
        m_debounceTimer.start();
    } else {
        setClickUpResults({});
        setError(std::nullopt);
    }
}

void SearchState::startPendingSearch() {
    // Nobody awaits a search started by the debounce; search() throws nothing but WorkAbandoned.
    runDetached(search(m_pendingTeamId, m_pendingQuery), QStringLiteral("Search failed"), Log::Category::api);
}

void SearchState::clearSearch() {
    m_debounceTimer.stop();
    ++m_generation;
    setSearchText(QString());
    setClickUpResults({});
    setError(std::nullopt);
    setIsSearching(false);
}

QCoro::Task<> SearchState::search(QString teamId, QString query) {
    if (teamId.isEmpty()) {
        co_return;
    }
    // A clear or a newer search changes m_generation, and that marks this search as overtaken.
    const quint64 generation = ++m_generation;
    const QString textAtStart = m_searchText;
    setIsSearching(true);
    setError(std::nullopt);

    Attempt<QList<ClickUpSearchResult>> found =
        co_await attempt(this, m_clickUpAPI.searchTasks(teamId, query, resultLimit));

    // A text change without a new search, such as shortening "abcd" to "ab", keeps latest true but
    // makes current false. The results are then dropped, but isSearching still ends because no
    // newer search will end it.
    const bool latest = generation == m_generation;
    const bool current = latest && m_searchText == textAtStart;
    // On failure this stays empty, so a current failed search also empties the shown results.
    QList<ClickUpSearchResult> results;
    if (found) {
        results = std::move(found).value();
        Log::debug(
            QStringLiteral("ClickUp search returned %1 results for '%2'").arg(results.size()).arg(query),
            category);
    } else {
        const CaughtError caught = CaughtError::from(found.failure());
        Log::error((caught.isAPIError ? QStringLiteral("ClickUp search error: ")
                                      : QStringLiteral("ClickUp search unexpected error: ")) +
                       caught.description,
                   category);
        if (current) {
            setError(caught.apiError);
        }
    }
    if (current) {
        setClickUpResults(results);
    } else {
        Log::debug(QStringLiteral("ClickUp search for '%1' overtaken, results dropped").arg(query), category);
    }
    if (latest) {
        setIsSearching(false);
    }
}
