/*
 * Implements the timer and time-entry calls of the ClickUp API as coroutines over a ClickUpSender,
 * turning replies into ActiveTimer and TimeEntry values with the conversion functions. Each method
 * builds a team path, serialises a request body where one is needed, awaits the sender and maps
 * failures to APIError, mostly httpError carrying the message from ClickUp's error body. Calls
 * that need their own logging or decode tolerance use exchange and inspect the reply themselves.
 * stopTimer and updateTimeEntry use the generic request, and getTimeEntries hands the raw bytes to
 * the listing member. startTimer first calls stopTimer and may fall back to getCurrentTimer.
 */
#include "services/clickup/ClickUpEndpoints.h"

#include "core/Attempt.h"
#include "core/DecodingError.h"
#include "core/JsonReader.h"
#include "core/Log.h"
#include "core/ServerText.h"
#include "services/clickup/APIError.h"
#include "services/clickup/ClickUpConversions.h"
#include "services/clickup/ClickUpCurrentTimerResponse.h"
#include "services/clickup/ClickUpErrorResponse.h"
#include "services/clickup/ClickUpSender.h"
#include "services/clickup/ClickUpTimeEntryCreateResponse.h"
#include "services/clickup/CreateTimeEntryRequest.h"
#include "services/clickup/StartTimerRequest.h"
#include "services/clickup/UpdateTimeEntryRequest.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
constexpr auto timerLog = Log::Category::timer;
using HTTPMethod = ClickUpSender::HTTPMethod;

// Date-times become epoch milliseconds in request bodies and in the start_date query; the value
// does not depend on the date-time's zone.
qint64 epochMilliseconds(const QDateTime& date) {
    return date.toMSecsSinceEpoch();
}
} // namespace

ClickUpEndpoints::ClickUpEndpoints(ClickUpSender& sender)
    : m_sender(sender) {}

// --- timer

QCoro::Task<std::optional<ActiveTimer>> ClickUpEndpoints::getCurrentTimer(QString teamId) {
    Log::debug(u"getCurrentTimer called with teamId: "_s + teamId, timerLog);
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s, u"current"_s});
    // Logged once the sender has read the token (which never shows) and formed the address.
    ClickUpSender::BeforeSending trace = [](const QUrl& url) {
        Log::debug(u"Token found: <redacted>"_s, timerLog);
        Log::debug(u"URL: "_s + url.toDisplayString(), timerLog);
        Log::debug(u"Making request..."_s, timerLog);
    };
    HttpReply reply;
    try {
        reply = co_await m_sender.exchange(HTTPMethod::get, std::move(path), std::nullopt, std::move(trace));
    } catch (const APIError& error) {
        // Only token and address failures get their own log line; every APIError, those two
        // included, is rethrown unchanged.
        if (error.kind() == APIError::Kind::invalidToken) {
            Log::error(u"No token found!"_s, timerLog);
        } else if (error.kind() == APIError::Kind::invalidURL) {
            Log::error(u"Invalid URL!"_s, timerLog);
        }
        throw;
    }
    // A reply without an HTTP status logs, and reports, code 0.
    const int code = reply.status.value_or(0);
    Log::debug(u"Response status code: "_s + QString::number(code), timerLog);
    // Any non-success status, 0 included, throws httpError with ClickUp's error message, so
    // nothing below runs for a failed reply.
    if (!reply.isSuccess()) {
        Log::error(u"HTTP error: "_s + QString::number(code), timerLog);
        throw APIError::httpError(code, ClickUpErrorResponse::messageOf(reply.body));
    }

    ClickUpCurrentTimerResponse decoded;
    try {
        decoded = decodeJson<ClickUpCurrentTimerResponse>(reply.body);
    } catch (const DecodingError& error) {
        // An unreadable reply counts as no timer running.
        Log::error(u"Decode error"_s, timerLog, error);
        co_return std::nullopt;
    }
    Log::debug(u"Decoded current timer response"_s, timerLog);
    // A reply without data is the normal answer when nothing runs; makeActiveTimer then gives none
    // as well.
    if (!decoded.data) {
        Log::debug(u"No timer running"_s, timerLog);
    } else {
        const ClickUpCurrentTimerData& data = *decoded.data;
        Log::debug(u"Timer data: id="_s + data.id.value_or(u"nil"_s) + u", start="_s +
                       data.start.value_or(u"nil"_s) + u", task="_s +
                       (data.task ? data.task->name : u"nil"_s),
                   timerLog);
    }

    // Data lacking an id or a start also gives none here, even though it was logged above as timer
    // data.
    std::optional<ActiveTimer> timer = makeActiveTimer(decoded.data);
    if (timer) {
        Log::info(u"Active timer: id="_s + timer->id + u", task="_s + timer->taskName + u", elapsed="_s +
                      timer->elapsedTimeString(),
                  timerLog);
    }
    co_return timer;
}

QCoro::Task<> ClickUpEndpoints::stopTimer(QString teamId) {
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s, u"stop"_s});
    // The reply is decoded only through the generic path, so a bad status or an unreadable body
    // throws APIError; the timer it names is dropped.
    co_await m_sender.request<ClickUpCurrentTimerResponse>(std::move(path), HTTPMethod::post);
}

QCoro::Task<std::optional<ActiveTimer>> ClickUpEndpoints::startTimer(QString teamId, QString taskId) {
    // Whatever ran is stopped as far as it can be; the start goes ahead whatever the stop's outcome,
    // unless the client is gone by then.
    co_await attempt(&m_sender, stopTimer(teamId));

    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s, u"start"_s});
    std::optional<QJsonObject> body = StartTimerRequest{taskId}.toJson();
    // exchange is used rather than the generic request, so that the status and body are inspected
    // here and a decoding failure can fall back to reading the current timer.
    const HttpReply reply = co_await m_sender.exchange(HTTPMethod::post, std::move(path), std::move(body));

    if (reply.isSuccess()) {
        Log::debug(u"Start timer response received"_s, timerLog);
        std::optional<ClickUpCurrentTimerResponse> decoded;
        try {
            decoded = decodeJson<ClickUpCurrentTimerResponse>(reply.body);
        } catch (const DecodingError&) {
            // Read back what runs now instead.
        }
        if (decoded) {
            co_return makeActiveTimer(decoded->data);
        }
        // A second round trip: the running timer is fetched as getCurrentTimer reports it, with
        // that method's own failure handling.
        co_return co_await getCurrentTimer(teamId);
    }

    // The raw body text is logged for diagnosis; the thrown error carries only the parsed error
    // message.
    const std::optional<QString> text = serverText(reply.body);
    Log::error(u"Start timer error: "_s + text.value_or(u"unknown"_s), timerLog);
    throw APIError::httpError(reply.status.value_or(0), ClickUpErrorResponse::messageOf(reply.body));
}

// --- time entries

QCoro::Task<QList<TimeEntry>> ClickUpEndpoints::getTimeEntries(QString teamId, QDateTime startDate) {
    QUrlQuery query;
    // The lower bound is sent as epoch milliseconds; for example, 1970-01-01T00:00:01Z becomes
    // "1000".
    query.addQueryItem(u"start_date"_s, QString::number(epochMilliseconds(startDate)));
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s}, std::move(query));
    const QByteArray bytes = co_await m_sender.requestBody(std::move(path), HTTPMethod::get);
    // Decoding is left to the listing member, which returns its previous result when the bytes
    // match the last listing.
    co_return m_listing.entriesOf(bytes);
}

QCoro::Task<TimeEntry> ClickUpEndpoints::createTimeEntry(QString teamId, QString taskId, QDateTime startDate,
                                                         QDateTime endDate,
                                                         std::optional<QString> description) {
    // The duration is end minus start in milliseconds: 09:00 to 09:30 gives 1800000, and an end
    // before the start gives a negative value.
    const CreateTimeEntryRequest body{taskId, epochMilliseconds(startDate), startDate.msecsTo(endDate),
                                      std::move(description), false};
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s});
    Log::debug(u"Creating time entry: taskId="_s + taskId + u", start="_s + QString::number(body.start) +
                   u", duration="_s + QString::number(body.duration) + u"ms"_s,
               timerLog);
    std::optional<QJsonObject> json = body.toJson();
    const HttpReply reply = co_await m_sender.exchange(HTTPMethod::post, std::move(path), std::move(json));
    // A reply with no HTTP status fails with invalidResponse before its body is read or logged.
    if (!reply.status) {
        throw APIError::invalidResponse();
    }
    const QString text = serverText(reply.body).value_or(u"nil"_s);
    Log::debug(u"Create time entry raw response: "_s + text, timerLog);
    if (!reply.isSuccess()) {
        Log::error(u"Create time entry HTTP error "_s + QString::number(*reply.status) + u": "_s + text,
                   timerLog);
        throw APIError::httpError(*reply.status, ClickUpErrorResponse::messageOf(reply.body));
    }

    // Shared by the decode and conversion failures below; it borrows text, which lives until the
    // coroutine returns.
    const auto logDecodeFailure = [&text](const Error& error) {
        Log::error(u"Failed to decode create time entry response: "_s + error.description(), timerLog);
        Log::error(u"Raw JSON was: "_s + text, timerLog);
    };
    std::optional<TimeEntry> entry;
    try {
        // The created entry sits in the reply's data field; the system time zone is looked up for
        // this single conversion.
        entry = timeEntryFromResponse(decodeJson<ClickUpTimeEntryCreateResponse>(reply.body).data);
    } catch (const DecodingError& error) {
        logDecodeFailure(error);
        throw APIError::decodingError(error);
    }
    // The JSON decoded, but its start was not a readable millisecond text, so no entry could be
    // formed.
    if (!entry) {
        Log::error(u"Failed to convert response to TimeEntry"_s, timerLog);
        const APIError error = APIError::decodingError(u"Failed to parse created time entry"_s);
        logDecodeFailure(error);
        throw error;
    }
    Log::info(u"Created time entry: "_s + entry->id + u" for task "_s + taskId, timerLog);
    co_return *entry;
}

QCoro::Task<TimeEntry> ClickUpEndpoints::updateTimeEntry(QString teamId, QString timeEntryId,
                                                         QDateTime startDate, QDateTime endDate) {
    const UpdateTimeEntryRequest body{epochMilliseconds(startDate), startDate.msecsTo(endDate)};
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s, timeEntryId});
    std::optional<QJsonObject> json = body.toJson();
    // The generic request maps status, transport and decoding failures to APIError; only the
    // conversion below is checked here.
    const auto response = co_await m_sender.request<ClickUpTimeEntryCreateResponse>(
        std::move(path), HTTPMethod::put, std::move(json));
    std::optional<TimeEntry> entry = timeEntryFromResponse(response.data);
    if (!entry) {
        throw APIError::decodingError(u"Failed to parse updated time entry"_s);
    }
    Log::info(u"Updated time entry: "_s + entry->id, timerLog);
    co_return *entry;
}

QCoro::Task<> ClickUpEndpoints::deleteTimeEntry(QString teamId, QString timeEntryId) {
    ClickUpSender::Path path = ClickUpSender::teamPath(teamId, {u"time_entries"_s, timeEntryId});
    const HttpReply reply = co_await m_sender.exchange(HTTPMethod::del, std::move(path));
    if (!reply.isSuccess()) {
        // A missing status is reported as httpError with code 0, whereas createTimeEntry reports
        // invalidResponse.
        throw APIError::httpError(reply.status.value_or(0), ClickUpErrorResponse::messageOf(reply.body));
    }
    Log::info(u"Deleted time entry: "_s + timeEntryId, timerLog);
}
