#include "services/dayplan/DayPlanStore.h"

#include "core/Clock.h"
#include "core/Observable.h"
#include "services/dayplan/DayPlanningStorageService.h"

#include <algorithm>

namespace {
bool isPending(SyncStatus status) {
    return status == SyncStatus::local || status == SyncStatus::modified || status == SyncStatus::deleted;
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
void DayPlanStore::changeListed(const QUuid& id, Change change, ListOrder order) {
    if (!find(id)) {
        return;
    }
    QList<PlannedTimeEntry> entries = m_entries;
    for (PlannedTimeEntry& stored : entries) {
        if (stored.id == id) {
            change(stored);
        }
    }
    if (order == ListOrder::byStart) {
        DayPlanningStorageService::sortByStart(entries);
    }
    setEntries(std::move(entries));
}

void DayPlanStore::load(const QDateTime& day) {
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
    m_files.addEntry(entry, m_day);
    QList<PlannedTimeEntry> entries = m_entries;
    entries.append(entry);
    DayPlanningStorageService::sortByStart(entries);
    setEntries(std::move(entries));
}

void DayPlanStore::replace(const PlannedTimeEntry& entry) {
    m_files.updateEntry(entry, m_day);
    changeListed(
        entry.id, [&entry](PlannedTimeEntry& stored) { stored = entry; }, ListOrder::byStart);
}

void DayPlanStore::markDeleted(const QUuid& id) {
    m_files.markEntryDeleted(id, m_day);
    changeListed(id, [](PlannedTimeEntry& stored) {
        stored.syncStatus = SyncStatus::deleted;
        stored.modifiedAt = Clock::now();
    });
}

void DayPlanStore::remove(const QUuid& id) {
    remove(id, m_day);
}

void DayPlanStore::markSynced(const QUuid& id, const QString& clickUpEntryId, const QDateTime& day) {
    m_files.markEntrySynced(id, clickUpEntryId, day);
    changeListed(id, [&clickUpEntryId](PlannedTimeEntry& stored) {
        stored.clickUpEntryId = clickUpEntryId;
        stored.syncStatus = SyncStatus::synced;
        stored.modifiedAt = Clock::now();
    });
}

void DayPlanStore::unlink(const QUuid& id, const QDateTime& day) {
    m_files.unlinkEntry(id, day);
    changeListed(id, [](PlannedTimeEntry& stored) {
        stored.clickUpEntryId.reset();
        stored.syncStatus = SyncStatus::local;
        stored.modifiedAt = Clock::now();
    });
}

void DayPlanStore::remove(const QUuid& id, const QDateTime& day) {
    m_files.removeEntry(id, day);
    QList<PlannedTimeEntry> entries = m_entries;
    if (entries.removeIf([&id](const PlannedTimeEntry& stored) { return stored.id == id; }) > 0) {
        setEntries(std::move(entries));
    }
}
