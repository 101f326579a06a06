/*
 * Keeps today's ClickUp time entries for display. fetchTimeEntries asks the client for the entries
 * since local midnight, sorts them newest start first and publishes them, along with the loading
 * flag and the error, through setters that signal. A counter of started fetches lets only the
 * newest fetch publish, so an older answer that arrives late cannot overwrite a newer list or
 * clear the loading flag early. The totals and the search filter are worked out afresh from the
 * stored list on each call.
 */
#include "services/clickup/WorklogState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/Formatting.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"

#include <algorithm>

namespace {
constexpr auto category = Log::Category::api;
} // namespace

WorklogState::WorklogState(ClickUpClient& clickUpAPI, QObject* parent)
    : QObject(parent)
    , m_clickUpAPI(clickUpAPI) {}

void WorklogState::setTimeEntries(const QList<TimeEntry>& entries) {
    setIfChanged(m_timeEntries, entries, this, &WorklogState::timeEntriesChanged);
}

void WorklogState::setIsLoading(bool loading) {
    setIfChanged(m_isLoading, loading, this, &WorklogState::isLoadingChanged);
}

void WorklogState::setError(const std::optional<APIError>& error) {
    m_error = error;
    emit errorChanged();
}

QCoro::Task<> WorklogState::fetchTimeEntries(QString teamId) {
    Log::debug(QStringLiteral("fetchTimeEntries() called with teamId: ") + teamId, category);
    setIsLoading(true);
    const QDateTime startOfToday = Clock::now().date().startOfDay();
    // Taken before the await. If another fetch starts while this one waits, m_fetches moves past
    // this value: fetch 3 sees m_fetches == 4 when it resumes and drops its answer.
    const quint64 fetch = ++m_fetches;

    Attempt<QList<TimeEntry>> fetched =
        co_await attempt(this, m_clickUpAPI.getTimeEntries(teamId, startOfToday));
    if (fetch != m_fetches) {
        // The newer fetch publishes, and ends the loading.
        Log::debug(QStringLiteral("A newer fetch of the time entries started; this one's answer is dropped"),
                   category);
        co_return;
    }

    if (fetched) {
        QList<TimeEntry> entries = std::move(fetched).value();
        // With > the later starts come first, and stable_sort keeps entries with equal start times
        // in the order the client returned them.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TimeEntry& a, const TimeEntry& b) { return a.startTime > b.startTime; });
        setTimeEntries(entries);
        setError(std::nullopt);
        Log::info(QStringLiteral("Fetched %1 time entries").arg(entries.size()), category);
    } else {
        const CaughtError caught = CaughtError::from(fetched.failure());
        Log::error((caught.isAPIError ? QStringLiteral("Failed to fetch time entries: ")
                                      : QStringLiteral("Unexpected error fetching time entries: ")) +
                       caught.description,
                   category);
        // On failure the entries already listed stay as they were; only the error changes.
        setError(caught.apiError);
    }
    setIsLoading(false);
}

double WorklogState::totalDuration() const {
    double total = 0;
    for (const TimeEntry& entry : m_timeEntries) {
        total += entry.effectiveDuration();
    }
    return total;
}

QString WorklogState::totalTimeText() const {
    return hoursMinutesText(totalDuration());
}

QList<TimeEntry> WorklogState::filteredEntries(const QString& searchText) const {
    if (searchText.isEmpty()) {
        return m_timeEntries;
    }
    const QString needle = searchText.toLower();
    QList<TimeEntry> matching;
    for (const TimeEntry& entry : m_timeEntries) {
        if (entry.taskName.toLower().contains(needle) || entry.taskId.toLower().contains(needle)) {
            matching.append(entry);
        }
    }
    return matching;
}
