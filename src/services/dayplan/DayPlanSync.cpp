/*
 * Runs one sync pass over the plan store's pending entries, sending one ClickUp request at a time
 * and recording each result in the store. run() builds a Run holding the team, the day and the
 * linked ClickUp ids, then hands each pending entry to pushUpdate, pushCreate or pushDelete
 * according to its status. A step's exception becomes that entry's failure through recordFailure,
 * and the loop continues with the next entry. The day's ClickUp listing is read at most once per
 * run, on the first create, and both its result and its failure are kept in the Run for later
 * creates.
 */
#include "services/dayplan/DayPlanSync.h"

#include "core/Attempt.h"
#include "core/Log.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"
#include "services/dayplan/DayPlanStore.h"
#include "services/dayplan/QuarterHour.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr auto timerLog = Log::Category::timer;

// ClickUp answered that it does not hold the entry (deleted there meanwhile).
template <typename T>
bool isNotFound(const Attempt<T>& outcome) {
    const std::optional<APIError> error = outcome.template failureAs<APIError>();
    return error && error->kind() == APIError::Kind::httpError && error->statusCode() == 404;
}
} // namespace

DayPlanSync::DayPlanSync(ClickUpClient& clickUpAPI, DayPlanStore& store, QObject* parent)
    : QObject(parent)
    , m_clickUpAPI(clickUpAPI)
    , m_store(store) {}

QCoro::Task<DayPlanSync::Outcome> DayPlanSync::run(QString teamId, QDateTime day) {
    Run run;
    run.teamId = std::move(teamId);
    run.day = std::move(day);
    run.linkedIds = m_store.linkedClickUpIds();
    // A snapshot taken before the first await, so store changes made during the run, including the
    // run's own writes, do not change which entries this loop visits.
    const QList<PlannedTimeEntry> pending = m_store.pendingEntries();
    for (const PlannedTimeEntry& entry : pending) {
        // The step's failure comes back as a value; recordFailure counts it and the loop goes on
        // to the next entry.
        const Attempt<void> synced = co_await attempt(this, syncEntry(run, entry));
        if (!synced) {
            recordFailure(run, entry, synced.failure());
        }
    }
    Log::info(u"Sync complete: "_s + QString::number(run.outcome.succeeded) + u" succeeded, "_s +
                  QString::number(run.outcome.failed) + u" failed"_s,
              timerLog);
    co_return run.outcome;
}

QCoro::Task<> DayPlanSync::syncEntry(Run& run, const PlannedTimeEntry& entry) {
    switch (entry.syncStatus) {
    case SyncStatus::modified:
        co_await pushUpdate(run, entry);
        break;
    case SyncStatus::local:
        co_await pushCreate(run, entry);
        break;
    case SyncStatus::deleted:
        co_await pushDelete(run, entry);
        break;
    case SyncStatus::synced:
        break;
    }
}

void DayPlanSync::recordFailure(Run& run, const PlannedTimeEntry& entry, std::exception_ptr failure) {
    ++run.outcome.failed;
    const CaughtError caught = CaughtError::from(failure);
    emit entryFailed(caught.apiError);
    Log::error(caught.isAPIError
                   ? u"Failed to sync entry: "_s + entry.taskName + u" - "_s + caught.description
                   : u"Failed to sync entry: "_s + entry.taskName + u": "_s + caught.description,
               timerLog);
}

QCoro::Task<> DayPlanSync::pushUpdate(Run& run, const PlannedTimeEntry& entry) {
    // Such an entry counts neither as succeeded nor as failed.
    if (!entry.clickUpEntryId) {
        // Nothing in ClickUp to update; the entry waits as it is.
        co_return;
    }
    const QString clickUpId = *entry.clickUpEntryId;
    const Attempt<TimeEntry> updated = co_await attempt(
        this, m_clickUpAPI.updateTimeEntry(run.teamId, clickUpId, entry.startTime, entry.endTime));
    if (updated) {
        recordSynced(run, entry, clickUpId, u"Updated entry: "_s);
        co_return;
    }
    if (!isNotFound(updated)) {
        std::rethrow_exception(updated.failure());
    }
    // Deleted in ClickUp meanwhile: the stale link goes first (so that a failure from here on leaves
    // an ordinary local entry), then the entry is created anew, once.
    Log::info(u"ClickUp no longer holds the entry of "_s + entry.taskName + u"; creating it anew"_s,
              timerLog);
    m_store.unlink(entry.id, run.day);
    // The dropped id no longer counts as linked for earlierCopy for the rest of this run.
    run.linkedIds.remove(clickUpId);
    co_await pushCreate(run, entry);
}

QCoro::Task<> DayPlanSync::pushCreate(Run& run, const PlannedTimeEntry& entry) {
    // Only the first create reads the listing. Later creates reuse run.clickUpEntries, or rethrow
    // the same listingFailure, so every create in the run fails while the listing is missing.
    co_await owned(this, readClickUpEntriesOnce(run));
    if (run.listingFailure) {
        std::rethrow_exception(run.listingFailure);
    }
    // Looks for the first unlinked ClickUp entry with the same task, start and length; if one is
    // found, its id is linked instead of creating a new entry.
    std::optional<QString> clickUpId = earlierCopy(run, entry);
    if (clickUpId) {
        Log::info(u"Entry already in ClickUp, linking it: "_s + entry.taskName, timerLog);
    } else {
        const TimeEntry created =
            co_await owned(this, m_clickUpAPI.createTimeEntry(run.teamId, entry.taskId, entry.startTime,
                                                              entry.endTime, std::nullopt));
        clickUpId = created.id;
    }
    // Adding the id stops a second planned entry with the same task and times from being linked to
    // this same ClickUp entry later in the run.
    run.linkedIds.insert(*clickUpId);
    recordSynced(run, entry, *clickUpId, u"Synced new entry: "_s);
}

QCoro::Task<> DayPlanSync::pushDelete(Run& run, const PlannedTimeEntry& entry) {
    if (entry.clickUpEntryId) {
        const QString clickUpId = *entry.clickUpEntryId;
        const Attempt<void> deleted =
            co_await attempt(this, m_clickUpAPI.deleteTimeEntry(run.teamId, clickUpId));
        // An entry ClickUp no longer holds is as deleted as it can be.
        if (!deleted && !isNotFound(deleted)) {
            std::rethrow_exception(deleted.failure());
        }
    }
    // The entry leaves the plan even if it never reached ClickUp; only entries that had a ClickUp
    // id count as succeeded.
    m_store.remove(entry.id, run.day);
    if (entry.clickUpEntryId) {
        ++run.outcome.succeeded;
        Log::info(u"Deleted entry: "_s + entry.taskName, timerLog);
    }
}

QCoro::Task<> DayPlanSync::readClickUpEntriesOnce(Run& run) {
    // A stored listing or a stored failure both mean the read already happened in this run; a
    // failed read is not retried.
    if (run.clickUpEntries || run.listingFailure) {
        co_return;
    }
    const QDateTime dayStart = startOfLocalDay(run.day);
    Attempt<QList<TimeEntry>> entries =
        co_await attempt(this, m_clickUpAPI.getTimeEntries(run.teamId, dayStart));
    if (entries) {
        run.clickUpEntries = std::move(entries).value();
        co_return;
    }
    run.listingFailure = entries.failure();
    Log::warning(u"Could not read the day's ClickUp entries before the sync; nothing is created: "_s +
                     entries.description(),
                 timerLog);
}

std::optional<QString> DayPlanSync::earlierCopy(const Run& run, const PlannedTimeEntry& entry) {
    // Length in milliseconds: 09:00 to 10:30 gives 5,400,000, and an existing entry must match it
    // exactly, along with the task id and start.
    const qint64 duration = entry.startTime.msecsTo(entry.endTime);
    const auto earlier = std::find_if(
        run.clickUpEntries->cbegin(), run.clickUpEntries->cend(), [&](const TimeEntry& existing) {
            return !run.linkedIds.contains(existing.id) && existing.taskId == entry.taskId &&
                   existing.startTime == entry.startTime &&
                   existing.startTime.msecsTo(existing.endTime) == duration;
        });
    if (earlier == run.clickUpEntries->cend()) {
        return std::nullopt;
    }
    return earlier->id;
}

void DayPlanSync::recordSynced(Run& run, const PlannedTimeEntry& entry, const QString& clickUpEntryId,
                               const QString& logPrefix) {
    // The store writes the link to the file before the count. A failed write therefore throws out
    // to run(), and the entry counts as failed, not succeeded.
    m_store.markSynced(entry.id, clickUpEntryId, run.day);
    ++run.outcome.succeeded;
    Log::info(logPrefix + entry.taskName, timerLog);
}
