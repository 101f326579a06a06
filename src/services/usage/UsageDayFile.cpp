/*
 * Converts one day's sessions to and from the day file's JSON. Writing wraps each session and its
 * captures in thin read-only views that UsageDayWriter walks, streaming pieces to a sink; toJson
 * just collects those pieces. Reading walks the bytes once with JsonByteReader, building sessions
 * and captures as it goes, marking each required key in a bit set and checking the set once the
 * object closes, so an error names the object and the missing key.
 */
#include "services/usage/UsageDayFile.h"

#include "core/DecodingError.h"
#include "core/JsonByteReader.h"
#include "services/usage/UsageDay.h"
#include "services/usage/UsageDayWriter.h"

namespace {
// ---- writing: the records as UsageDayWriter reads them ----

class RecordedCapture {
public:
    // Holds a reference only: the capture must stay alive as long as the view is used.
    explicit RecordedCapture(const WindowTitleCapture& capture)
        : m_capture(capture) {}
    const QUuid& id() const { return m_capture.id; }
    const QString& title() const { return m_capture.title; }
    const QDateTime& capturedAt() const { return m_capture.capturedAt; }
    bool isRedacted() const { return m_capture.isRedacted; }
    const std::optional<QString>& url() const { return m_capture.url; }
    const std::optional<QString>& emailSubject() const { return m_capture.emailSubject; }
    const std::optional<QString>& emailSender() const { return m_capture.emailSender; }
    const std::optional<QString>& emailMailbox() const { return m_capture.emailMailbox; }

private:
    const WindowTitleCapture& m_capture;
};

// A reference view over a session, like RecordedCapture; the session must stay alive while the
// writer reads it.
class RecordedSession {
public:
    explicit RecordedSession(const AppUsageSession& session)
        : m_session(session) {}
    const QUuid& id() const { return m_session.id; }
    const QString& appId() const { return m_session.appId; }
    const QString& appName() const { return m_session.appName; }
    const QDateTime& startTime() const { return m_session.startTime; }
    const std::optional<QDateTime>& endTime() const { return m_session.endTime; }
    const std::optional<QString>& clickUpTaskId() const { return m_session.clickUpTaskId; }
    // forEachWindowTitle dereferences the list unchecked, so call it only when this is true.
    bool hasWindowTitles() const { return m_session.windowTitles.has_value(); }
    template <typename Function>
    void forEachWindowTitle(Function&& function) const {
        for (const QString& title : *m_session.windowTitles) {
            function(title);
        }
    }
    template <typename Function>
    void forEachCapture(Function&& function) const {
        for (const WindowTitleCapture& capture : m_session.windowCaptures) {
            function(RecordedCapture(capture));
        }
    }
    const std::optional<QString>& projectContext() const { return m_session.projectContext; }

private:
    const AppUsageSession& m_session;
};

// ---- reading ----
//
// The day file's shape walked over the byte reader: the records are built directly (no intermediate
// JSON tree), members nobody knows are skipped, and the place of the first problem is named.

QDateTime requiredDateTime(JsonByteReader& reader, const JsonPlace& place) {
    // Parses inside the reader's callback and turns a text in any other form into a dataCorrupted
    // error carrying the place, such as "sessions[0].startTime".
    return reader.requiredShortString(place, [&](QStringView text) {
        std::optional<QDateTime> moment = usageday::parseDateTime(text);
        if (!moment) {
            throw DecodingError(DecodingError::Kind::dataCorrupted, place.text(),
                                QStringLiteral("Expected a date like 2025-03-14T08:05:09Z"));
        }
        return *moment;
    });
}

WindowTitleCapture readCapture(JsonByteReader& reader, const JsonPlace& place) {
    WindowTitleCapture capture;
    // Bits 1, 2, 4 and 8 mark id, title, capturedAt and isRedacted as seen; the optional members
    // set none.
    unsigned seen = 0;
    reader.readObject(place, [&](const QByteArray& key) {
        if (key == "id") {
            capture.id = reader.requiredUuid(JsonPlace{&place, "id"});
            seen |= 1;
        } else if (key == "title") {
            capture.title = reader.requiredString(JsonPlace{&place, "title"});
            seen |= 2;
        } else if (key == "capturedAt") {
            capture.capturedAt = requiredDateTime(reader, JsonPlace{&place, "capturedAt"});
            seen |= 4;
        } else if (key == "isRedacted") {
            capture.isRedacted = reader.requiredBool(JsonPlace{&place, "isRedacted"});
            seen |= 8;
        } else if (key == "url") {
            // A null url leaves none; a repeated key overwrites the earlier value.
            capture.url = reader.optionalString(JsonPlace{&place, "url"});
        } else if (key == "emailSubject") {
            capture.emailSubject = reader.optionalString(JsonPlace{&place, "emailSubject"});
        } else if (key == "emailSender") {
            capture.emailSender = reader.optionalString(JsonPlace{&place, "emailSender"});
        } else if (key == "emailMailbox") {
            capture.emailMailbox = reader.optionalString(JsonPlace{&place, "emailMailbox"});
        } else {
            // Unknown members are skipped value and all, so they neither fail the read nor land in
            // the record.
            reader.skipValue();
        }
    });
    // Checked after the object is read so the error names the capture's place; seen == 13 lacks
    // bit 2 and fails on "title".
    JsonByteReader::requireKey(seen & 1, place, "id");
    JsonByteReader::requireKey(seen & 2, place, "title");
    JsonByteReader::requireKey(seen & 4, place, "capturedAt");
    JsonByteReader::requireKey(seen & 8, place, "isRedacted");
    return capture;
}

AppUsageSession readSession(JsonByteReader& reader, const JsonPlace& place) {
    AppUsageSession session;
    // Bits 1 to 16 mark id, bundleIdentifier, appName, startTime and windowCaptures; endTime,
    // clickUpTaskId, windowTitles and projectContext are optional.
    unsigned seen = 0;
    reader.readObject(place, [&](const QByteArray& key) {
        if (key == "id") {
            session.id = reader.requiredUuid(JsonPlace{&place, "id"});
            seen |= 1;
        } else if (key == "bundleIdentifier") {
            // The file's bundleIdentifier key carries the session's appId.
            session.appId = reader.requiredString(JsonPlace{&place, "bundleIdentifier"});
            seen |= 2;
        } else if (key == "appName") {
            session.appName = reader.requiredString(JsonPlace{&place, "appName"});
            seen |= 4;
        } else if (key == "startTime") {
            session.startTime = requiredDateTime(reader, JsonPlace{&place, "startTime"});
            seen |= 8;
        } else if (key == "endTime") {
            const JsonPlace at{&place, "endTime"};
            // A null endTime is an open session; anything else must be a date in the stored form.
            session.endTime =
                reader.isNullNext() ? std::nullopt : std::optional<QDateTime>(requiredDateTime(reader, at));
        } else if (key == "clickUpTaskId") {
            session.clickUpTaskId = reader.optionalString(JsonPlace{&place, "clickUpTaskId"});
        } else if (key == "windowTitles") {
            const JsonPlace titlesPlace{&place, "windowTitles"};
            if (reader.isNullNext()) {
                // Null keeps the titles absent, which differs from an empty list; the return ends
                // only this key's handler.
                session.windowTitles.reset();
                return;
            }
            QStringList titles;
            reader.readArray(titlesPlace, [&](qsizetype index) {
                titles.append(reader.requiredString(JsonPlace{&titlesPlace, nullptr, index}));
            });
            session.windowTitles = std::move(titles);
        } else if (key == "windowCaptures") {
            const JsonPlace capturesPlace{&place, "windowCaptures"};
            // Cleared first so a repeated windowCaptures key leaves only the last array's
            // captures.
            session.windowCaptures.clear();
            reader.readArray(capturesPlace, [&](qsizetype index) {
                session.windowCaptures.append(readCapture(reader, JsonPlace{&capturesPlace, nullptr, index}));
            });
            // Marked only after the whole array is read, since a bad capture throws before this.
            seen |= 16;
        } else if (key == "projectContext") {
            session.projectContext = reader.optionalString(JsonPlace{&place, "projectContext"});
        } else {
            reader.skipValue();
        }
    });
    JsonByteReader::requireKey(seen & 1, place, "id");
    JsonByteReader::requireKey(seen & 2, place, "bundleIdentifier");
    JsonByteReader::requireKey(seen & 4, place, "appName");
    JsonByteReader::requireKey(seen & 8, place, "startTime");
    JsonByteReader::requireKey(seen & 16, place, "windowCaptures");
    return session;
}
} // namespace

QByteArray UsageDayFile::toJson() const {
    qsizetype captures = 0;
    for (const AppUsageSession& session : sessions) {
        captures += session.windowCaptures.size();
    }
    QByteArray bytes;
    // A size guess only: 64 bytes plus 256 for each session and each capture, so 3 sessions with
    // 10 captures reserve 3,392 bytes.
    bytes.reserve(64 + sessions.size() * 256 + captures * 256);
    write([&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

// Writes the sessions in list order under the file's date; the total comes from the writer's
// finish.
qint64 UsageDayFile::write(const UsageDayWriter::Sink& sink, qsizetype pieceBytes) const {
    UsageDayWriter writer(date, sink, pieceBytes);
    for (const AppUsageSession& session : sessions) {
        writer.appendSession(RecordedSession(session));
    }
    return writer.finish();
}

UsageDayFile UsageDayFile::fromJson(const QByteArray& bytes) {
    JsonByteReader reader(bytes);
    const JsonPlace root;
    const JsonByteReader::Kind kind = reader.peekKind();
    // Checked up front so a non-object file fails with a type mismatch at the root (empty place)
    // naming the kind found.
    if (kind != JsonByteReader::Kind::object) {
        throw DecodingError(DecodingError::Kind::typeMismatch, QString(),
                            QStringLiteral("Expected Object but found %1")
                                .arg(QLatin1String(JsonByteReader::kindWord(kind))));
    }
    UsageDayFile data;
    bool hasDate = false;
    bool hasSessions = false;
    reader.readObject(root, [&](const QByteArray& key) {
        if (key == "date") {
            data.date = reader.requiredString(JsonPlace{&root, "date"});
            hasDate = true;
        } else if (key == "sessions") {
            const JsonPlace place{&root, "sessions"};
            // Cleared so a repeated sessions key keeps only its last array.
            data.sessions.clear();
            reader.readArray(place, [&](qsizetype index) {
                data.sessions.append(readSession(reader, JsonPlace{&place, nullptr, index}));
            });
            hasSessions = true;
        } else {
            reader.skipValue();
        }
    });
    // Both checked after the root object closes; sessions may be an empty array but must be
    // present.
    JsonByteReader::requireKey(hasDate, root, "date");
    JsonByteReader::requireKey(hasSessions, root, "sessions");
    reader.finish();
    return data;
}
