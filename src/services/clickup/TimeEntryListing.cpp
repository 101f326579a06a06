/*
 * Keeps one decoded listing, keyed by the reply bytes and the system zone id. entriesOf reuses it
 * when both match and otherwise calls decode, keeping the result only when no entry needed the
 * clock.
 */
#include "services/clickup/TimeEntryListing.h"

#include "services/clickup/ClickUpConversions.h"
#include "services/clickup/ClickUpSender.h"
#include "services/clickup/ClickUpTimeEntriesResponse.h"

#include <QTimeZone>

QList<TimeEntry> TimeEntryListing::entriesOf(const QByteArray& bytes) {
    // One look at the system's zone for the whole listing, not one per time.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QByteArray zoneId = zone.id();
    if (m_kept && zoneId == m_zoneId && bytes == m_bytes) {
        return m_entries;
    }
    // The old listing is dropped before decoding, so a decode that throws leaves nothing kept.
    m_kept = false;
    m_bytes.clear();
    m_entries.clear();
    bool clockRead = false;
    QList<TimeEntry> entries = decode(bytes, zone, clockRead);
    if (!clockRead) {
        m_bytes = bytes;
        m_zoneId = zoneId;
        m_entries = entries;
        m_kept = true;
    }
    return entries;
}

QList<TimeEntry> TimeEntryListing::decode(const QByteArray& bytes, const QTimeZone& zone, bool& clockRead) {
    const auto response = ClickUpSender::decodeGeneric<ClickUpTimeEntriesResponse>(bytes);
    QList<TimeEntry> entries;
    entries.reserve(response.data.size());
    for (const ClickUpTimeEntryResponse& item : response.data) {
        // An end that is present but does not parse as milliseconds marks the listing as
        // clock-dependent.
        if (item.end && !parseMilliseconds(*item.end)) {
            clockRead = true;
        }
        if (auto entry = timeEntryFromResponse(item, zone)) {
            entries.append(std::move(*entry));
        }
    }
    return entries;
}
