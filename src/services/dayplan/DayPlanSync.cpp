#include "services/dayplan/DayPlanSync.h"

#include "core/Log.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"
#include "services/dayplan/DayPlanStore.h"
#include "services/dayplan/QuarterHour.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr auto timerLog = Log::Category::timer;

// ClickUp answered that it does not hold the entry (deleted there meanwhile).
bool isNotFound(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const APIError& apiError) {
        return apiError.kind() == APIError::Kind::httpError && apiError.statusCode() == 404;
    } catch (...) {
        return false;
    }
}
} // namespace

DayPlanSync::DayPlanSync(ClickUpClient& clickUpAPI, DayPlanStore& store, QObject* parent)
    : QObject(parent)
    , m_clickUpAPI(clickUpAPI)
    , m_store(store) {}

QCoro::Task<DayPlanSync::Outcome> DayPlanSync::run(QString teamId, QDateTime day) {
    const QPointer<DayPlanSync> self(this);
    Run run;
    run.teamId = std::move(teamId);
    run.day = std::move(day);
    run.linkedIds = m_store.linkedClickUpIds();
    const QList<PlannedTimeEntry> pending = m_store.pendingEntries();
    for (const PlannedTimeEntry& entry : pending) {
        co_await syncEntry(run, entry);
        if (!self) {
            co_return run.outcome;
        }
    }
    Log::info(u"Sync complete: "_s + QString::number(run.outcome.succeeded) + u" succeeded, "_s +
                  QString::number(run.outcome.failed) + u" failed"_s,
              timerLog);
    co_return run.outcome;
}

QCoro::Task<> DayPlanSync::syncEntry(Run& run, const PlannedTimeEntry& entry) {
    const QPointer<DayPlanSync> self(this);
    try {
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
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) {
            co_return;
        }
        recordFailure(run, entry, failure);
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
    if (!entry.clickUpEntryId) {
        // Nothing in ClickUp to update; the entry waits as it is.
        co_return;
    }
    const QPointer<DayPlanSync> self(this);
    const QString clickUpId = *entry.clickUpEntryId;
    std::exception_ptr failure;
    try {
        const TimeEntry updated =
            co_await m_clickUpAPI.updateTimeEntry(run.teamId, clickUpId, entry.startTime, entry.endTime);
        Q_UNUSED(updated);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        recordSynced(run, entry, clickUpId, u"Updated entry: "_s);
        co_return;
    }
    if (!isNotFound(failure)) {
        std::rethrow_exception(failure);
    }
    // Deleted in ClickUp meanwhile: the stale link goes first (so that a failure from here on leaves
    // an ordinary local entry), then the entry is created anew, once.
    Log::info(u"ClickUp no longer holds the entry of "_s + entry.taskName + u"; creating it anew"_s,
              timerLog);
    m_store.unlink(entry.id, run.day);
    run.linkedIds.remove(clickUpId);
    co_await pushCreate(run, entry);
}

QCoro::Task<> DayPlanSync::pushCreate(Run& run, const PlannedTimeEntry& entry) {
    const QPointer<DayPlanSync> self(this);
    co_await readClickUpEntriesOnce(run);
    if (!self) {
        co_return;
    }
    if (run.listingFailure) {
        std::rethrow_exception(run.listingFailure);
    }
    std::optional<QString> clickUpId = earlierCopy(run, entry);
    if (clickUpId) {
        Log::info(u"Entry already in ClickUp, linking it: "_s + entry.taskName, timerLog);
    } else {
        const TimeEntry created = co_await m_clickUpAPI.createTimeEntry(
            run.teamId, entry.taskId, entry.startTime, entry.endTime, std::nullopt);
        if (!self) {
            co_return;
        }
        clickUpId = created.id;
    }
    run.linkedIds.insert(*clickUpId);
    recordSynced(run, entry, *clickUpId, u"Synced new entry: "_s);
}

QCoro::Task<> DayPlanSync::pushDelete(Run& run, const PlannedTimeEntry& entry) {
    if (entry.clickUpEntryId) {
        const QPointer<DayPlanSync> self(this);
        const QString clickUpId = *entry.clickUpEntryId;
        std::exception_ptr failure;
        try {
            co_await m_clickUpAPI.deleteTimeEntry(run.teamId, clickUpId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        // An entry ClickUp no longer holds is as deleted as it can be.
        if (failure && !isNotFound(failure)) {
            std::rethrow_exception(failure);
        }
    }
    m_store.remove(entry.id, run.day);
    if (entry.clickUpEntryId) {
        ++run.outcome.succeeded;
        Log::info(u"Deleted entry: "_s + entry.taskName, timerLog);
    }
}

QCoro::Task<> DayPlanSync::readClickUpEntriesOnce(Run& run) {
    if (run.clickUpEntries || run.listingFailure) {
        co_return;
    }
    const QPointer<DayPlanSync> self(this);
    const QDateTime dayStart = startOfLocalDay(run.day);
    try {
        run.clickUpEntries = co_await m_clickUpAPI.getTimeEntries(run.teamId, dayStart);
    } catch (...) {
        run.listingFailure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (run.listingFailure) {
        Log::warning(u"Could not read the day's ClickUp entries before the sync; nothing is created: "_s +
                         Error::describe(run.listingFailure),
                     timerLog);
    }
}

std::optional<QString> DayPlanSync::earlierCopy(const Run& run, const PlannedTimeEntry& entry) {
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
    m_store.markSynced(entry.id, clickUpEntryId, run.day);
    ++run.outcome.succeeded;
    Log::info(logPrefix + entry.taskName, timerLog);
}
