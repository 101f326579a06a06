#pragma once

#include "services/clickup/APIError.h"
#include "services/clickup/TimeEntry.h"
#include "services/dayplan/PlannedTimeEntry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

class ClickUpClient;
class DayPlanStore;

// Brings a day's pending planned entries into ClickUp: creates the local ones, updates the modified
// ones and deletes those marked deleted, one request at a time, and records each outcome in the plan
// store (file and list together). Before the first create it reads the day's ClickUp entries and
// links an entry an earlier run created instead of creating it again; when they cannot be read it
// creates nothing (those entries fail and stay local). An update that ClickUp answers with 404 drops
// the stale link and creates the entry anew; a delete answered with 404 counts as done.
//
// Each entry that fails is logged and reported through entryFailed; the run goes on with the next.
// GUI thread only.
class DayPlanSync : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        int succeeded = 0;
        int failed = 0;
    };

    DayPlanSync(ClickUpClient& clickUpAPI, DayPlanStore& store, QObject* parent = nullptr);

    // Syncs the store's pending entries for the team, writing the plan file of the day. Logs "Sync
    // complete: N succeeded, M failed" at the end. Ends with WorkAbandoned when the sync is gone
    // meanwhile.
    QCoro::Task<Outcome> run(QString teamId, QDateTime day);

Q_SIGNALS:
    // An entry failed; the error as the state keeps it.
    void entryFailed(const APIError& error);

private:
    // One run: where it sends and writes, what it has learnt of ClickUp and what it has counted.
    // Each step throws what counts as the entry's failure, and WorkAbandoned when the sync is gone.
    struct Run {
        // Every request of the run goes to this team, every file operation names this day.
        QString teamId;
        QDateTime day;
        // ClickUp ids the plan links; an entry ClickUp holds under one of them is not linked again.
        QSet<QString> linkedIds;
        // ClickUp's entries of the day, read before the first create, to recognise an entry created
        // by an earlier run whose reply or file write was lost: it is linked instead of created
        // again. When they cannot be read, this run creates nothing (each such entry counts as
        // failed and stays local for the next run): creating blind is how an entry ends up twice.
        std::optional<QList<TimeEntry>> clickUpEntries;
        std::exception_ptr listingFailure;
        Outcome outcome;
    };

    // The entry's step, by its sync status.
    QCoro::Task<> syncEntry(Run& run, const PlannedTimeEntry& entry);
    // A modified entry's times to ClickUp; one ClickUp deleted meanwhile is created anew.
    QCoro::Task<> pushUpdate(Run& run, const PlannedTimeEntry& entry);
    // A local entry into ClickUp, linked to an earlier run's copy there when there is one.
    QCoro::Task<> pushCreate(Run& run, const PlannedTimeEntry& entry);
    // A deleted entry out of ClickUp (when it ever got there), then out of the plan.
    QCoro::Task<> pushDelete(Run& run, const PlannedTimeEntry& entry);
    QCoro::Task<> readClickUpEntriesOnce(Run& run);
    // The id of the day's ClickUp entry that an earlier run made for the entry and never linked.
    static std::optional<QString> earlierCopy(const Run& run, const PlannedTimeEntry& entry);
    // The entry synced under the ClickUp id in the store, and counted.
    void recordSynced(Run& run, const PlannedTimeEntry& entry, const QString& clickUpEntryId,
                      const QString& logPrefix);
    void recordFailure(Run& run, const PlannedTimeEntry& entry, std::exception_ptr failure);

    ClickUpClient& m_clickUpAPI;
    DayPlanStore& m_store;
};
