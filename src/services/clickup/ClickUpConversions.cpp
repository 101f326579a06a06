/*
 * Converts ClickUp reply structures into timers, time entries and search results, and builds links
 * into the web application. Millisecond texts go through parseMilliseconds, which accepts only a
 * sign and digits, and then dateFromMilliseconds, which retries in UTC when the zone cannot
 * express the moment. A link from a reply is used only when parseTaskLink finds it absolute http
 * or https with a host; otherwise one is built from the task id. The converters share taskLink,
 * statusOf and dateFromText, and take a zone so that a batch looks up the system zone once.
 */
#include "services/clickup/ClickUpConversions.h"

#include "core/Clock.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Task name given to a timer or entry whose reply carries no task object; such a timer or entry
// also gets no task id.
const QString unknownTask = u"Unknown Task"_s;

// The link of a timer or entry: the reply's "task_url" when it is a usable address; without a
// "task_url", the task's own url when usable; else the task's page, or the start page without task.
QUrl taskLink(const std::optional<QString>& replyTaskUrl, const QString* taskId,
              const std::optional<QString>& taskOwnUrl) {
    if (replyTaskUrl) {
        if (auto link = parseTaskLink(*replyTaskUrl)) {
            return *link;
        }
    } else if (taskOwnUrl) {
        if (auto link = parseTaskLink(*taskOwnUrl)) {
            return *link;
        }
    }
    return taskId ? clickUpTaskUrl(*taskId) : clickUpWebAppUrl();
}

TaskStatus statusOf(const std::optional<ClickUpTaskStatus>& status) {
    return status ? taskStatusFromText(status->status) : TaskStatus::other;
}

std::optional<QDateTime> dateFromText(QStringView text, const QTimeZone& zone) {
    // Unparsable text gives none here, and each caller picks its own fallback: the timer start and
    // the entry end use Clock::now(), while a bad entry start drops the whole entry.
    if (const auto milliseconds = parseMilliseconds(text)) {
        return dateFromMilliseconds(*milliseconds, zone);
    }
    return std::nullopt;
}
} // namespace

QUrl clickUpWebAppUrl() {
    return QUrl(u"https://"_s + clickUpWebAppHost);
}

QUrl clickUpTaskUrl(const QString& taskId) {
    // Percent-encoding keeps an id such as "a/b" as the single segment "a%2Fb" instead of adding a
    // path level.
    return QUrl(u"https://"_s + clickUpWebAppHost + u"/t/"_s +
                    QString::fromLatin1(QUrl::toPercentEncoding(taskId)),
                QUrl::StrictMode);
}

std::optional<QUrl> parseTaskLink(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    if (scheme != u"https"_s && scheme != u"http"_s) {
        return std::nullopt;
    }
    return url;
}

std::optional<qint64> parseMilliseconds(QStringView text) {
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        index = 1;
    }
    if (index == text.size()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Overflow test before multiplying: value*10 - digit stays at or above the minimum exactly
        // when value is at least (lowest + digit) / 10, because integer division of the negative
        // numerator rounds toward zero, that is, up.
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "-9223372036854775808" is accepted, but
        // "9223372036854775808" reaches the same accumulated value and is refused here; "12"
        // accumulates to -12 and returns 12.
        if (value == lowest) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

QDateTime dateFromMilliseconds(qint64 milliseconds) {
    return dateFromMilliseconds(milliseconds, QTimeZone::systemTimeZone());
}

QDateTime dateFromMilliseconds(qint64 milliseconds, const QTimeZone& zone) {
    QDateTime local = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(milliseconds, zone)
                                     : QDateTime::fromMSecsSinceEpoch(milliseconds);
    if (local.isValid()) {
        return local;
    }
    // When the zone cannot express the moment, the result is invalid, so the same milliseconds are
    // retried in UTC.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

std::optional<ActiveTimer> makeActiveTimer(const std::optional<ClickUpCurrentTimerData>& data) {
    if (!data || !data->id || !data->start) {
        return std::nullopt;
    }
    ActiveTimer timer;
    timer.id = *data->id;
    if (data->task) {
        timer.taskId = data->task->id;
        timer.taskName = data->task->name;
    } else {
        timer.taskName = unknownTask;
    }
    timer.taskUrl = taskLink(data->taskUrl, data->task ? &data->task->id : nullptr,
                             data->task ? data->task->url : std::nullopt);
    timer.startTime = dateFromText(*data->start, QTimeZone::systemTimeZone()).value_or(Clock::now());
    return timer;
}

std::optional<TimeEntry> timeEntryFromResponse(const ClickUpTimeEntryResponse& response) {
    return timeEntryFromResponse(response, QTimeZone::systemTimeZone());
}

std::optional<TimeEntry> timeEntryFromResponse(const ClickUpTimeEntryResponse& response,
                                               const QTimeZone& zone) {
    // Only the start decides whether an entry exists; every other field has a fallback below.
    const auto start = dateFromText(response.start, zone);
    if (!start) {
        return std::nullopt;
    }
    TimeEntry entry;
    entry.id = response.id;
    if (response.task) {
        entry.taskId = response.task->id;
        entry.taskName = response.task->name;
    } else {
        entry.taskName = unknownTask;
    }
    entry.taskUrl = taskLink(response.taskUrl, response.task ? &response.task->id : nullptr,
                             response.task ? response.task->url : std::nullopt);
    entry.status = response.task ? statusOf(response.task->status) : TaskStatus::other;
    entry.startTime = *start;
    // Without an end, the start text is parsed again, so the entry ends at its start: start
    // "1000", no end and an unreadable duration give endTime equal to startTime and a duration of
    // 0.
    entry.endTime = dateFromText(response.end.value_or(response.start), zone).value_or(Clock::now());
    if (const auto duration = parseMilliseconds(response.duration)) {
        // The reply's duration wins over end minus start whenever it is readable, even if the two
        // disagree.
        entry.duration = double(*duration);
    } else {
        entry.duration = double(entry.startTime.msecsTo(entry.endTime));
    }
    return entry;
}

ClickUpSearchResult searchResultFromResponse(const ClickUpSearchTaskResponse& task) {
    ClickUpSearchResult result;
    result.id = task.id;
    result.name = task.name;
    result.status = statusOf(task.status);
    result.listName = task.list ? task.list->name : u"Unknown List"_s;
    const auto ownUrl = task.url ? parseTaskLink(*task.url) : std::nullopt;
    result.taskUrl = ownUrl.value_or(clickUpTaskUrl(task.id));
    result.assignees = task.assignees.value_or(QList<ClickUpAssignee>());
    result.parent = task.parent;
    result.subtasks = task.subtasks.value_or(QList<SubtaskRef>());
    return result;
}
