#pragma once

#include "services/clickup/TimeEntry.h"

#include <QByteArray>
#include <QList>

class QTimeZone;

// The time-entry listing decoded from a reply's bytes, the last decoding kept for the next reply.
// The entries depend on nothing but the bytes and the system time zone (with one exception: an entry
// whose end is no millisecond text ends at the clock's now, and such a listing is not kept), so a reply
// of the same bytes in the same zone gives back the kept entries without decoding them again, and any
// other bytes are decoded afresh: what is given back is never older than the reply. Nothing is kept
// of who asked: a reply decides alone.
class TimeEntryListing {
public:
    // The entries of a listing reply ({"data": [...]}, see ClickUpTimeEntriesResponse), in the system
    // time zone; an entry without a valid start is left out. Fails with APIError::decodingError as the
    // generic request does (nothing is kept then).
    QList<TimeEntry> entriesOf(const QByteArray& bytes);

    // The decoding itself, in the given zone; clockRead is set when an entry took the clock's now.
    static QList<TimeEntry> decode(const QByteArray& bytes, const QTimeZone& zone, bool& clockRead);

private:
    QByteArray m_bytes;
    QByteArray m_zoneId;
    QList<TimeEntry> m_entries;
    bool m_kept = false;
};
