#pragma once

#include "services/dayplan/PlannedTimeEntry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

class DayPlanningStorageService;

// The one owner of the shown day's plan: its planned entries and the day's plan file, and the one
// writer of a change to a plan. Every change is made to the day's file, read afresh (through
// DayPlanningStorageService), and written back first, and then made to the list the same way, so
// that the list always shows what the file holds; a change that finds nothing to change (an id the
// file does not hold) writes nothing, and a write that fails throws PlanFileError and leaves the list
// as it was. The day-planning state reads the list and makes the window's changes here; the sync
// makes its own here too, naming the day it started on (the list changes only while it still holds
// the entry). GUI thread only.
//
// entriesChanged fires only when the list changes.
class DayPlanStore : public QObject {
    Q_OBJECT

public:
    // The day is any instant of the day whose file the changes write until the first load.
    DayPlanStore(DayPlanningStorageService& files, QDateTime day, QObject* parent = nullptr);

    // The day's planned entries in ascending start order (entries marked deleted included).
    const QList<PlannedTimeEntry>& entries() const { return m_entries; }
    // The day the list shows and the window's changes write.
    const QDateTime& day() const { return m_day; }
    // The listed entry with the id, or none.
    const PlannedTimeEntry* find(const QUuid& id) const;
    // Entries waiting for a sync (local, modified and deleted ones), in list order.
    QList<PlannedTimeEntry> pendingEntries() const;
    int pendingCount() const;
    // The ClickUp ids the listed entries link.
    QSet<QString> linkedClickUpIds() const;

    // Reads the day's file. A failure empties the list and throws.
    void load(const QDateTime& day);

    // --- the window's changes, to the shown day

    // The new entry, in start order.
    void add(const PlannedTimeEntry& entry);
    // The entry of the same id replaced by this one, back in start order.
    void replace(const PlannedTimeEntry& entry);
    // The entry waits for the sync to delete it in ClickUp.
    void markDeleted(const QUuid& id);
    // The entry leaves the plan.
    void remove(const QUuid& id);

    // --- the sync's changes, to the day the sync started on

    // Synced under the ClickUp id.
    void markSynced(const QUuid& id, const QString& clickUpEntryId, const QDateTime& day);
    // The ClickUp link dropped: the entry is local again.
    void unlink(const QUuid& id, const QDateTime& day);
    // The entry leaves the day's plan.
    void remove(const QUuid& id, const QDateTime& day);

Q_SIGNALS:
    void entriesChanged();

private:
    // Makes the change to the day's file and writes it, then to the list. change(entries) alters the
    // list it is given and says whether there is anything to write; it is the same for both, so the
    // list changes only where it holds what the file held (not at all for another day's entries).
    template <typename Change>
    void write(const QDateTime& day, Change change);
    void setEntries(QList<PlannedTimeEntry> entries);

    DayPlanningStorageService& m_files;
    QDateTime m_day;
    QList<PlannedTimeEntry> m_entries;
};
