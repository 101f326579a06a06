/*
 * Keeps the shown day's planned entries as a list that mirrors the day's plan file, and applies
 * every change to the file before the list. Each mutator hands write() a lambda that changes a
 * list of entries in place and returns whether there is anything to write. write() runs the lambda
 * first on the entries freshly loaded from the file and saves them; only then does it run the
 * lambda again on a copy of the list and publish that copy. The window's changes target m_day,
 * which load() sets; the sync's changes name their own day. The queries scan the list on each
 * call.
 */
#include "services/dayplan/DayPlanStore.h"

#include "core/Clock.h"
#include "core/Observable.h"
#include "services/dayplan/DayPlanningStorageService.h"

#include <algorithm>

namespace {
using Entries = QList<PlannedTimeEntry>;

bool isPending(SyncStatus status) {
    return status == SyncStatus::local || status == SyncStatus::modified || status == SyncStatus::deleted;
}

// The first entry with the id changed; false when none has it.
template <typename Change>
bool changeFirst(Entries& entries, const QUuid& id, Change change) {
    // Only the first entry with the id is changed, so if the id is duplicated, a later copy keeps
    // its old values.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&id](const PlannedTimeEntry& entry) { return entry.id == id; });
    if (found == entries.end()) {
        return false;
    }
    change(*found);
    return true;
}
} // namespace

DayPlanStore::DayPlanStore(DayPlanningStorageService& files, QDateTime day, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_day(std::move(day)) {}

void DayPlanStore::setEntries(QList<PlannedTimeEntry> entries) {
    setIfChanged(m_entries, std::move(entries), this, &DayPlanStore::entriesChanged);
}

const PlannedTimeEntry* DayPlanStore::find(const QUuid& id) const {
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&id](const PlannedTimeEntry& entry) { return entry.id == id; });
    return found == m_entries.cend() ? nullptr : &*found;
}

QList<PlannedTimeEntry> DayPlanStore::pendingEntries() const {
    QList<PlannedTimeEntry> pending;
    std::copy_if(m_entries.cbegin(), m_entries.cend(), std::back_inserter(pending),
                 [](const PlannedTimeEntry& entry) { return isPending(entry.syncStatus); });
    return pending;
}

int DayPlanStore::pendingCount() const {
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const PlannedTimeEntry& entry) { return isPending(entry.syncStatus); }));
}

QSet<QString> DayPlanStore::linkedClickUpIds() const {
    QSet<QString> ids;
    for (const PlannedTimeEntry& entry : m_entries) {
        if (entry.clickUpEntryId) {
            ids.insert(*entry.clickUpEntryId);
        }
    }
    return ids;
}

template <typename Change>
void DayPlanStore::write(const QDateTime& day, Change change) {
    // The file is read afresh on each change, so the file's contents, not the list, decide what
    // gets written.
    Entries stored = m_files.loadEntries(day);
    if (!change(stored)) {
        return;
    }
    // If loading or saving throws, m_entries is untouched, because the list is copied and changed
    // only after saveEntries returns.
    m_files.saveEntries(stored, day);
    // Working on a copy lets setIfChanged compare old and new. When the list does not hold the id
    // (for example, a sync change to another day), the copy stays equal and no signal fires.
    Entries listed = m_entries;
    change(listed);
    setEntries(std::move(listed));
}

void DayPlanStore::load(const QDateTime& day) {
    // The day is stored before the read, so after a failed load the emptied list and later window
    // changes belong to the new day.
    m_day = day;
    QList<PlannedTimeEntry> entries;
    try {
        entries = m_files.loadEntries(day);
    } catch (...) {
        // Nothing of another day stays listed under this one.
        setEntries({});
        throw;
    }
    setEntries(std::move(entries));
}

void DayPlanStore::add(const PlannedTimeEntry& entry) {
    write(m_day, [&entry](Entries& entries) {
        entries.append(entry);
        // The append puts the entry at the end; sortByStart then moves it into start order, in the
        // file and in the list alike.
        DayPlanningStorageService::sortByStart(entries);
        return true;
    });
}

void DayPlanStore::replace(const PlannedTimeEntry& entry) {
    write(m_day, [&entry](Entries& entries) {
        // An id the file does not hold returns false, so write() saves nothing and the list stays
        // as it is.
        if (!changeFirst(entries, entry.id, [&entry](PlannedTimeEntry& stored) { stored = entry; })) {
            return false;
        }
        DayPlanningStorageService::sortByStart(entries);
        return true;
    });
}

void DayPlanStore::markDeleted(const QUuid& id) {
    // One timestamp is taken before write() because the change runs twice; the file's copy and the
    // list's copy get the same modifiedAt.
    const QDateTime now = Clock::now();
    write(m_day, [&id, &now](Entries& entries) {
        return changeFirst(entries, id, [&now](PlannedTimeEntry& stored) {
            stored.syncStatus = SyncStatus::deleted;
            stored.modifiedAt = now;
        });
    });
}

void DayPlanStore::remove(const QUuid& id) {
    remove(id, m_day);
}

void DayPlanStore::markSynced(const QUuid& id, const QString& clickUpEntryId, const QDateTime& day) {
    const QDateTime now = Clock::now();
    write(day, [&id, &clickUpEntryId, &now](Entries& entries) {
        return changeFirst(entries, id, [&clickUpEntryId, &now](PlannedTimeEntry& stored) {
            stored.clickUpEntryId = clickUpEntryId;
            stored.syncStatus = SyncStatus::synced;
            stored.modifiedAt = now;
        });
    });
}

void DayPlanStore::unlink(const QUuid& id, const QDateTime& day) {
    const QDateTime now = Clock::now();
    write(day, [&id, &now](Entries& entries) {
        return changeFirst(entries, id, [&now](PlannedTimeEntry& stored) {
            stored.clickUpEntryId.reset();
            stored.syncStatus = SyncStatus::local;
            stored.modifiedAt = now;
        });
    });
}

void DayPlanStore::remove(const QUuid& id, const QDateTime& day) {
    // Written also when the day's plan does not hold the entry (an empty plan when there was no file).
    write(day, [&id](Entries& entries) {
        // removeIf drops every entry with the id, duplicates included, whereas changeFirst touches
        // only the first.
        entries.removeIf([&id](const PlannedTimeEntry& stored) { return stored.id == id; });
        return true;
    });
}
