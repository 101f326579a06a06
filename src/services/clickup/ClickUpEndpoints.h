#pragma once

#include "services/clickup/ActiveTimer.h"
#include "services/clickup/TimeEntry.h"
#include "services/clickup/TimeEntryListing.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ClickUpSender;

// The timer and time-entry operations of the ClickUp API, sent through a ClickUpSender; ClickUpAPIService
// states what they do and how they fail.
class ClickUpEndpoints {
public:
    explicit ClickUpEndpoints(ClickUpSender& sender);

    QCoro::Task<std::optional<ActiveTimer>> getCurrentTimer(QString teamId);
    QCoro::Task<std::optional<ActiveTimer>> startTimer(QString teamId, QString taskId);
    QCoro::Task<> stopTimer(QString teamId);
    QCoro::Task<QList<TimeEntry>> getTimeEntries(QString teamId, QDateTime startDate);
    QCoro::Task<TimeEntry> createTimeEntry(QString teamId, QString taskId, QDateTime startDate,
                                           QDateTime endDate, std::optional<QString> description);
    QCoro::Task<TimeEntry> updateTimeEntry(QString teamId, QString timeEntryId, QDateTime startDate,
                                           QDateTime endDate);
    QCoro::Task<> deleteTimeEntry(QString teamId, QString timeEntryId);

private:
    ClickUpSender& m_sender;
    // The last listing decoded, given back for a reply of the same bytes.
    TimeEntryListing m_listing;
};
