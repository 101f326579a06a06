/*
 * Backs the day-planning window. It holds the selected day, the planned entries through its
 * DayPlanStore, the day's ClickUp entries as existingEntries, the task assignees, and the loading,
 * syncing, error and notice values, each published through a setter that signals. Loading reads
 * the plan file synchronously, then fetches the ClickUp entries in a coroutine that drops its
 * answer if the day changed meanwhile. Window edits to the plan are floored to quarter hours,
 * checked for overlaps and written through writePlanFile, which turns a file failure into the
 * error. Edits to ClickUp entries need a team id. The derived values merge both lists for the
 * timeline and the totals.
 */
#include "services/dayplan/DayPlanningState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"
#include "services/clickup/TaskNameCleaner.h"
#include "services/dayplan/DayPlanText.h"
#include "services/dayplan/QuarterHour.h"
#include "services/tools/PlanningState.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr auto generalLog = Log::Category::general;
constexpr auto timerLog = Log::Category::timer;

// How the log names an instant: the UTC moment, "2025-03-09 23:00:00 +0000".
QString standardText(const QDateTime& date) {
    return date.toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" +0000"_s;
}

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& otherStart,
              const QDateTime& otherEnd) {
    // Intervals are half-open: an entry ending at 10:00 does not overlap one starting at 10:00, so
    // back-to-back entries are allowed.
    return start < otherEnd && end > otherStart;
}

bool sameDay(const QDateTime& a, const QDateTime& b) {
    // Compared by local calendar date, so any two instants of the same local day count as the same
    // day, whatever their times.
    return a.toLocalTime().date() == b.toLocalTime().date();
}

// A move or resize keeps at least the shortest entry a plan holds.
void keepMinimumLength(QDateTime& start, QDateTime& end) {
    // For example, a resize that floors both ends to 10:15 leaves zero seconds, and end becomes
    // start plus minimumSeconds.
    if (start.secsTo(end) < PlannedTimeEntry::minimumSeconds) {
        end = start.addSecs(PlannedTimeEntry::minimumSeconds);
    }
}

void logFailure(const QString& message, Log::Category category, std::exception_ptr error) {
    Log::error(message + u": "_s + Error::describe(error), category);
}
} // namespace

DayPlanningState::DayPlanningState(ClickUpClient& clickUpAPI, DayPlanningStorageService& storage,
                                   PlanningState& planningState, QObject* parent)
    : QObject(parent)
    , m_clickUpAPI(clickUpAPI)
    , m_planningState(planningState)
    , m_selectedDate(Clock::now())
    , m_store(storage, m_selectedDate)
    , m_sync(clickUpAPI, m_store) {
    // Store changes are forwarded, so plannedEntriesChanged fires only when the store's list
    // actually changes.
    connect(&m_store, &DayPlanStore::entriesChanged, this, &DayPlanningState::plannedEntriesChanged);
    // Each failed sync entry replaces the error, so after a run the last failure is the one kept.
    connect(&m_sync, &DayPlanSync::entryFailed, this, [this](const APIError& error) { setError(error); });
}

DayPlanningState::~DayPlanningState() = default;

// --- setters

void DayPlanningState::setExistingEntries(QList<TimeEntry> entries) {
    setIfChanged(m_existingEntries, std::move(entries), this, &DayPlanningState::existingEntriesChanged);
}

void DayPlanningState::setSelectedDateValue(const QDateTime& date) {
    setIfChanged(m_selectedDate, date, this, &DayPlanningState::selectedDateChanged);
}

void DayPlanningState::setIsLoading(bool loading) {
    setIfChanged(m_isLoading, loading, this, &DayPlanningState::isLoadingChanged);
}

void DayPlanningState::setIsSyncing(bool syncing) {
    setIfChanged(m_isSyncing, syncing, this, &DayPlanningState::isSyncingChanged);
}

void DayPlanningState::setIsLoadingAssignees(bool loading) {
    setIfChanged(m_isLoadingAssignees, loading, this, &DayPlanningState::isLoadingAssigneesChanged);
}

void DayPlanningState::setCurrentTeamId(const QString& teamId) {
    setIfChanged(m_currentTeamId, teamId, this, &DayPlanningState::currentTeamIdChanged);
}

void DayPlanningState::setError(const std::optional<APIError>& error) {
    // Notifies on every call, even for an equal value, unlike the setIfChanged setters above;
    // setNotice does the same.
    m_error = error;
    emit errorChanged();
}

void DayPlanningState::setNotice(const QString& notice) {
    m_notice = notice;
    emit noticeChanged();
}

void DayPlanningState::clearMessages() {
    setError(std::nullopt);
    setNotice(QString());
}

void DayPlanningState::storeFailure(std::exception_ptr error) {
    setError(CaughtError::from(error).apiError);
}

// When the write throws, this logs, stores a decoding error and returns false. Callers stop there,
// so their success log runs only after the file was written.
bool DayPlanningState::writePlanFile(const std::function<void()>& write, const QString& failureMessage) {
    try {
        write();
    } catch (const std::exception& error) {
        Log::error(failureMessage, generalLog, error);
        setError(APIError::decodingError(error));
        return false;
    }
    return true;
}

bool DayPlanningState::refusedWithoutTeam(const QString& action) {
    // Returns true, after a logged warning and a notice, only when no team id is set; the caller
    // then returns without contacting ClickUp.
    if (!m_currentTeamId.isEmpty()) {
        return false;
    }
    const QString message = action + u": no team ID configured"_s;
    Log::warning(message, timerLog);
    setNotice(message);
    return true;
}

void DayPlanningState::storeClickUpFailure(const QString& message, std::exception_ptr failure) {
    const CaughtError caught = CaughtError::from(failure);
    Log::error(message + caught.description, timerLog);
    setError(caught.apiError);
}

// --- loading and the day

void DayPlanningState::loadPlannedEntries() {
    // The loading flag is cleared on both paths, because the store's exception is caught here
    // rather than passed on.
    setIsLoading(true);
    try {
        m_store.load(m_selectedDate);
        Log::debug(u"Loaded "_s + QString::number(m_store.entries().size()) + u" planned entries for "_s +
                       standardText(m_selectedDate),
                   generalLog);
    } catch (const std::exception& error) {
        // The store lists nothing of another day under this one.
        Log::error(u"Failed to load planned entries"_s, generalLog, error);
        setError(APIError::decodingError(error));
    }
    setIsLoading(false);
}

QCoro::Task<> DayPlanningState::loadExistingEntries(QString teamId) {
    if (teamId.isEmpty()) {
        co_return;
    }
    setCurrentTeamId(teamId);
    // The day is copied before the await, so the answer can be checked against the day it was
    // requested for.
    const QDateTime day = m_selectedDate;
    const QDateTime dayStart = startOfLocalDay(day);
    // The next local midnight is reached through the date rather than by adding 24 hours, so a day
    // with a daylight-saving change still ends at midnight.
    const QDateTime dayEnd = dayStart.date().addDays(1).startOfDay(Qt::LocalTime);

    Attempt<QList<TimeEntry>> fetched = co_await attempt(this, m_clickUpAPI.getTimeEntries(teamId, dayStart));
    // Checked by calendar day: an earlier fetch for the same day still publishes, even while a
    // later fetch for that day is running.
    if (!sameDay(m_selectedDate, day)) {
        // The day changed meanwhile; its own load brings its entries.
        co_return;
    }
    if (!fetched) {
        logFailure(u"Failed to load existing entries"_s, timerLog, fetched.failure());
        // On failure the list is emptied rather than left holding entries fetched earlier, and the
        // error is stored.
        setExistingEntries({});
        storeFailure(fetched.failure());
        co_return;
    }
    QList<TimeEntry> entries = std::move(fetched).value();
    QList<TimeEntry> kept;
    for (TimeEntry& entry : entries) {
        // Only dayStart is sent, so entries are kept here in the half-open range [dayStart,
        // dayEnd); an entry starting exactly at the next midnight is dropped.
        if (entry.startTime >= dayStart && entry.startTime < dayEnd) {
            kept.append(std::move(entry));
        }
    }
    Log::debug(u"Loaded "_s + QString::number(kept.size()) + u" existing entries for "_s + standardText(day),
               timerLog);
    setExistingEntries(std::move(kept));
}

QCoro::Task<> DayPlanningState::loadTaskAssignees(QString teamId) {
    // The flag turns away a second load while one is running; an empty team id loads nothing.
    if (teamId.isEmpty() || m_isLoadingAssignees) {
        co_return;
    }
    setIsLoadingAssignees(true);
    const QString query = QString(QChar(u' '));
    const Attempt<QList<ClickUpSearchResult>> results =
        co_await attempt(this, m_clickUpAPI.searchTasks(teamId, query, 500));
    if (!results) {
        logFailure(u"Failed to load task assignees"_s, generalLog, results.failure());
    } else {
        bool changed = false;
        for (const ClickUpSearchResult& result : results.value()) {
            // Only results with assignees are stored, and a task's assignees are replaced only
            // when they differ, so changed means a real change. Tasks missing from the results
            // keep the assignees they had.
            if (!result.assignees.isEmpty() && m_taskAssignees.value(result.id) != result.assignees) {
                m_taskAssignees.insert(result.id, result.assignees);
                changed = true;
            }
        }
        Log::debug(u"Loaded assignees for "_s + QString::number(m_taskAssignees.size()) + u" tasks"_s,
                   generalLog);
        if (changed) {
            emit taskAssigneesChanged();
        }
    }
    setIsLoadingAssignees(false);
}

QCoro::Task<> DayPlanningState::setSelectedDate(QDateTime date) {
    // The selected date becomes local midnight of the given instant, and the plan file loads
    // synchronously before any ClickUp request.
    setSelectedDateValue(startOfLocalDay(date));
    loadPlannedEntries();
    if (!m_currentTeamId.isEmpty()) {
        const QString teamId = m_currentTeamId;
        co_await loadExistingEntries(teamId);
    }
}

QCoro::Task<> DayPlanningState::previousDay() {
    // Steps by calendar date from local midnight, so the previous day is reached even across a
    // daylight-saving change; nextDay does the same forward.
    const QDateTime day = startOfLocalDay(m_selectedDate).date().addDays(-1).startOfDay(Qt::LocalTime);
    co_await setSelectedDate(day);
}

QCoro::Task<> DayPlanningState::nextDay() {
    const QDateTime day = startOfLocalDay(m_selectedDate).date().addDays(1).startOfDay(Qt::LocalTime);
    co_await setSelectedDate(day);
}

QCoro::Task<> DayPlanningState::openToday(QString teamId) {
    // Unlike setSelectedDate, this always fetches with the given team id, which
    // loadExistingEntries also stores as the current one.
    setSelectedDateValue(startOfLocalDay(Clock::now()));
    loadPlannedEntries();
    co_await owned(this, loadExistingEntries(teamId));
    co_await loadTaskAssignees(teamId);
}

// --- adding

bool DayPlanningState::addEntry(PlannedTimeEntry entry, const QString& overlapMessage,
                                const QString& successText, const QString& failureMessage) {
    // An overlap sets a notice, not an error, and writes nothing.
    if (!canPlaceEntry(entry)) {
        Log::warning(overlapMessage, generalLog);
        setNotice(overlapMessage);
        return false;
    }
    if (!writePlanFile([&] { m_store.add(entry); }, failureMessage)) {
        return false;
    }
    Log::info(successText, generalLog);
    return true;
}

namespace {
PlannedTimeEntry newEntry(const QString& taskId, const QString& taskName, const QDateTime& start,
                          double durationSeconds) {
    PlannedTimeEntry entry;
    entry.id = QUuid::createUuid();
    entry.taskId = taskId;
    entry.taskName = taskName;
    entry.startTime = start;
    // Seconds become milliseconds, truncated: 5400.0 seconds gives 5,400,000 ms.
    entry.endTime = start.addMSecs(qint64(durationSeconds * 1000));
    entry.syncStatus = SyncStatus::local;
    entry.createdAt = Clock::now();
    entry.modifiedAt = entry.createdAt;
    entry.normalizeTimes();
    return entry;
}
} // namespace

QString DayPlanningState::listedName(const PlanningTask& task) {
    return cleanTaskName(task.name);
}

bool DayPlanningState::addDroppedTask(const DraggableTask& task, const QDateTime& dropTime) {
    const PlannedTimeEntry entry =
        newEntry(task.taskId, task.taskName, floorToQuarterHour(dropTime), task.duration);
    return addEntry(entry, u"Cannot add dropped task: overlaps with existing entry"_s,
                    u"Added task via drag-drop: "_s + entry.taskName + u" at "_s + entry.timeRangeText(),
                    u"Failed to add dropped task"_s);
}

bool DayPlanningState::addPlannedEntry(const PlanningTask& task, const QDateTime& start,
                                       double durationSeconds) {
    const PlannedTimeEntry entry =
        newEntry(task.clickUpTaskId, listedName(task), floorToQuarterHour(start), durationSeconds);
    return addEntry(entry, u"Cannot add entry: overlaps with existing entry"_s,
                    u"Added planned entry: "_s + entry.taskName + u" at "_s + entry.timeRangeText(),
                    u"Failed to add planned entry"_s);
}

bool DayPlanningState::addSearchResult(const ClickUpSearchResult& result, double durationSeconds) {
    // If nextAvailableStartTime finds no free slot, its fallback start may overlap, and the entry
    // is then refused with a notice.
    const QDateTime start = floorToQuarterHour(nextAvailableStartTime(durationSeconds));
    const PlannedTimeEntry entry = newEntry(result.id, result.name, start, durationSeconds);
    return addEntry(entry, u"Cannot add search result entry: overlaps with existing entry"_s,
                    u"Added search result to day plan: "_s + result.name,
                    u"Failed to add search result entry"_s);
}

// --- placement

bool DayPlanningState::hasOverlap(const PlannedTimeEntry& candidate) const {
    const QList<PlannedTimeEntry>& planned = m_store.entries();
    // Deleted entries and the candidate itself (same id) are ignored, so a moved entry never
    // collides with its own old place.
    return std::any_of(planned.cbegin(), planned.cend(), [&candidate](const PlannedTimeEntry& other) {
        return other.syncStatus != SyncStatus::deleted && other.id != candidate.id &&
               overlaps(candidate.startTime, candidate.endTime, other.startTime, other.endTime);
    });
}

bool DayPlanningState::canPlaceEntry(const PlannedTimeEntry& candidate) const {
    if (hasOverlap(candidate)) {
        return false;
    }
    // Only new entries come through here, and they link no ClickUp entry, so every existing entry
    // counts against them.
    return std::none_of(
        m_existingEntries.cbegin(), m_existingEntries.cend(), [&candidate](const TimeEntry& other) {
            return overlaps(candidate.startTime, candidate.endTime, other.startTime, other.endTime);
        });
}

QDateTime DayPlanningState::nextAvailableStartTime(double durationSeconds) const {
    const QDate day = m_selectedDate.toLocalTime().date();
    const QDateTime first = roundUpToQuarterHour(localTimeOfDay(day, 9));
    const QDateTime last = localTimeOfDay(day, 18);
    const QList<TimelineEntry> blocks = timelineEntries();
    const qint64 durationMs = qint64(durationSeconds * 1000);
    // Candidates step by 900 seconds, a quarter hour, from first to last inclusive. The first
    // candidate whose span overlaps no timeline block wins, even if it ends after last.
    for (QDateTime candidate = first; candidate <= last; candidate = candidate.addSecs(900)) {
        const QDateTime end = candidate.addMSecs(durationMs);
        const bool taken = std::any_of(blocks.cbegin(), blocks.cend(), [&](const TimelineEntry& block) {
            return overlaps(candidate, end, block.startTime, block.endTime);
        });
        if (!taken) {
            return candidate;
        }
    }
    // With no free slot, the unrounded first start is returned, and the caller's overlap check
    // decides.
    return localTimeOfDay(day, 9);
}

// --- moving and deleting

void DayPlanningState::updateEntryTimes(const QUuid& id, const QDateTime& newStart, const QDateTime& newEnd) {
    const PlannedTimeEntry* listed = m_store.find(id);
    if (!listed) {
        return;
    }
    PlannedTimeEntry moved = *listed;
    const QDateTime previousStart = moved.startTime;
    moved.startTime = floorToQuarterHour(newStart);
    moved.endTime = floorToQuarterHour(newEnd);
    keepMinimumLength(moved.startTime, moved.endTime);
    if (moved.startTime == listed->startTime && moved.endTime == listed->endTime) {
        // A drag too short to leave its quarter hour changes nothing, not even the status.
        return;
    }
    moved.modifiedAt = Clock::now();
    // Only a synced entry becomes modified; a local entry stays local, so the sync still creates
    // it.
    if (moved.syncStatus == SyncStatus::synced) {
        moved.syncStatus = SyncStatus::modified;
    }
    // This check uses the new times but, unlike adding, ignores the existing ClickUp entries.
    if (hasOverlap(moved)) {
        const QString message = u"Cannot move entry: would overlap with another entry"_s;
        Log::warning(message, generalLog);
        setNotice(message);
        return;
    }
    if (!writePlanFile([&] { m_store.replace(moved); }, u"Failed to update entry times"_s)) {
        return;
    }
    Log::debug(u"Updated entry times: "_s + previousStart.toString() + u" -> "_s + newStart.toString(),
               generalLog);
}

QCoro::Task<> DayPlanningState::updateExistingEntryTimes(QString clickUpEntryId, QDateTime newStart,
                                                         QDateTime newEnd) {
    if (refusedWithoutTeam(u"Cannot update"_s)) {
        co_return;
    }
    QDateTime start = floorToQuarterHour(newStart);
    QDateTime end = floorToQuarterHour(newEnd);
    keepMinimumLength(start, end);
    const auto listed =
        std::find_if(m_existingEntries.cbegin(), m_existingEntries.cend(),
                     [&clickUpEntryId](const TimeEntry& entry) { return entry.id == clickUpEntryId; });
    // There are two ways to count as unmoved: the raw new times equal the listed ones, or the
    // floored and lengthened times do. An id that is not listed is always sent.
    if (listed != m_existingEntries.cend() && ((newStart == listed->startTime && newEnd == listed->endTime) ||
                                               (start == listed->startTime && end == listed->endTime))) {
        // Nothing moves: ClickUp keeps the entry as it is.
        co_return;
    }
    const QString teamId = m_currentTeamId;
    const Attempt<TimeEntry> updated =
        co_await attempt(this, m_clickUpAPI.updateTimeEntry(teamId, clickUpEntryId, start, end));
    if (!updated) {
        storeClickUpFailure(u"Failed to update existing entry: "_s, updated.failure());
        co_return;
    }
    Log::info(u"Updated existing entry: "_s + clickUpEntryId, timerLog);
    // After success the list is reloaded from ClickUp rather than changed locally.
    co_await loadExistingEntries(teamId);
}

void DayPlanningState::removePlannedEntry(const QUuid& id) {
    const PlannedTimeEntry* listed = m_store.find(id);
    if (!listed) {
        return;
    }
    const PlannedTimeEntry entry = *listed;
    // Only an entry ClickUp holds (synced or modified, with an id) is kept as deleted for the sync
    // to remove there. A local entry, or a modified one without an id, is removed at once.
    const bool heldByClickUp = entry.clickUpEntryId && (entry.syncStatus == SyncStatus::synced ||
                                                        entry.syncStatus == SyncStatus::modified);
    const auto write = [&] {
        if (heldByClickUp) {
            m_store.markDeleted(id);
        } else {
            m_store.remove(id);
        }
    };
    if (!writePlanFile(write, u"Failed to remove entry"_s)) {
        return;
    }
    Log::info((heldByClickUp ? u"Marked entry for deletion: "_s : u"Removed planned entry: "_s) +
                  entry.taskName,
              generalLog);
}

QCoro::Task<> DayPlanningState::deleteExistingEntry(QString clickUpEntryId) {
    if (refusedWithoutTeam(u"Cannot delete"_s)) {
        co_return;
    }
    const QString teamId = m_currentTeamId;
    const Attempt<void> deleted =
        co_await attempt(this, m_clickUpAPI.deleteTimeEntry(teamId, clickUpEntryId));
    if (!deleted) {
        storeClickUpFailure(u"Failed to delete existing entry: "_s, deleted.failure());
        co_return;
    }
    Log::info(u"Deleted existing entry: "_s + clickUpEntryId, timerLog);
    // After a successful delete the entry is removed from the list locally, with no reload.
    QList<TimeEntry> entries = m_existingEntries;
    entries.removeIf([&clickUpEntryId](const TimeEntry& entry) { return entry.id == clickUpEntryId; });
    setExistingEntries(std::move(entries));
}

// --- syncing

QCoro::Task<> DayPlanningState::syncToClickUp() {
    if (m_currentTeamId.isEmpty()) {
        Log::warning(u"Cannot sync: no team ID configured"_s, timerLog);
        co_return;
    }
    if (m_isSyncing) {
        // Two runs would both take the same local entries and create them twice.
        Log::warning(u"Sync already running; request ignored"_s, timerLog);
        co_return;
    }
    setIsSyncing(true);
    const QString teamId = m_currentTeamId;
    // The day is fixed for the whole run, so switching days meanwhile still writes the sync's
    // results to this day's file.
    const QDateTime day = m_selectedDate;
    const DayPlanSync::Outcome outcome = co_await owned(this, m_sync.run(teamId, day));
    // The error is cleared only when no entry failed; otherwise the last error from entryFailed
    // stays.
    if (outcome.failed == 0) {
        setError(std::nullopt);
    }
    co_await owned(this, loadExistingEntries(teamId));
    setIsSyncing(false);
}

// --- derived values

QList<TimelineEntry> DayPlanningState::timelineEntries() const {
    const QList<PlannedTimeEntry>& planned = m_store.entries();
    const QSet<QString> linkedIds = m_store.linkedClickUpIds();
    QList<TimelineEntry> blocks;
    blocks.reserve(m_existingEntries.size() + planned.size());
    for (const TimeEntry& entry : m_existingEntries) {
        // A ClickUp entry that a planned entry links is shown only through that planned entry, so
        // it does not appear twice.
        if (linkedIds.contains(entry.id)) {
            continue;
        }
        // Existing entries get a fresh id on every call, so their block ids are not stable from
        // one call to the next.
        blocks.append(TimelineEntry{QUuid::createUuid(), entry.startTime, entry.endTime, entry.taskName,
                                    entry.taskId, false, std::nullopt, entry.id, SyncStatus::synced});
    }
    for (const PlannedTimeEntry& entry : planned) {
        if (entry.syncStatus == SyncStatus::deleted) {
            continue;
        }
        blocks.append(TimelineEntry{entry.id, entry.startTime, entry.endTime, entry.taskName, entry.taskId,
                                    true, entry.id, entry.clickUpEntryId, entry.syncStatus});
    }
    // The stable sort keeps, for equal starts, the existing entries ahead of the planned ones, in
    // the order they were appended.
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
        return a.startTime < b.startTime;
    });
    return blocks;
}

QList<PlanningTask> DayPlanningState::availableTasks() const {
    QList<PlanningTask> tasks;
    // The current week's tasks come first, then the unscheduled ones; tasks without a ClickUp id
    // are left out.
    for (const std::optional<WeekPlan>& plan :
         {m_planningState.currentWeekPlan(), m_planningState.unscheduledPlan()}) {
        if (!plan) {
            continue;
        }
        for (const PlanningTask& task : plan->tasks) {
            if (!task.clickUpTaskId.isEmpty()) {
                tasks.append(task);
            }
        }
    }
    return tasks;
}

int DayPlanningState::shownPlannedCount() const {
    const QList<PlannedTimeEntry>& planned = m_store.entries();
    return int(std::count_if(planned.cbegin(), planned.cend(), [](const PlannedTimeEntry& entry) {
        return entry.syncStatus != SyncStatus::deleted;
    }));
}

QString DayPlanningState::totalPlannedText() const {
    qint64 seconds = 0;
    for (const PlannedTimeEntry& entry : m_store.entries()) {
        if (entry.syncStatus != SyncStatus::deleted) {
            // Seconds are summed over the entries not marked deleted; a shorter-than-zero span
            // would subtract.
            seconds += entry.startTime.secsTo(entry.endTime);
        }
    }
    return DayPlanText::totalText(seconds);
}

qint64 DayPlanningState::totalLoggedSeconds() const {
    double milliseconds = 0;
    for (const TimeEntry& entry : m_existingEntries) {
        milliseconds += entry.effectiveDuration();
    }
    // Milliseconds are summed as a double and truncated to whole seconds at the end: 90,500 ms
    // gives 90 seconds.
    return qint64(milliseconds / 1000);
}

QString DayPlanningState::totalLoggedText() const {
    return DayPlanText::totalText(totalLoggedSeconds());
}
