#include "services/usage/CompactSessionList.h"

#include "services/usage/UsageDay.h"
#include "services/usage/UsageDayWriter.h"

#include "core/Clock.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <span>

namespace {
bool titlesFollowCaptures(const AppUsageSession& session) {
    const QStringList& titles = *session.windowTitles;
    qsizetype next = 0;
    for (const WindowTitleCapture& capture : session.windowCaptures) {
        if (capture.isRedacted) {
            continue;
        }
        if (next == titles.size() || titles[next] != capture.title) {
            return false;
        }
        ++next;
    }
    return next == titles.size();
}
} // namespace

class CompactSessionList::CaptureView {
public:
    CaptureView(const Data& list, const Capture& capture)
        : m_list(list)
        , m_capture(capture) {}
    const QUuid& id() const { return m_capture.id; }
    QByteArrayView title() const { return m_list.strings.bytes(m_capture.title); }
    QDateTime capturedAt() const { return dateTime(m_capture.capturedAt, m_capture.capturedAtForm); }
    bool isRedacted() const { return m_capture.isRedacted; }
    std::optional<QByteArrayView> url() const { return optionalText(m_capture.url); }
    std::optional<QByteArrayView> emailSubject() const { return optionalText(m_capture.emailSubject); }
    std::optional<QByteArrayView> emailSender() const { return optionalText(m_capture.emailSender); }
    std::optional<QByteArrayView> emailMailbox() const { return optionalText(m_capture.emailMailbox); }

private:
    std::optional<QByteArrayView> optionalText(quint32 id) const {
        return id == UsageStringTable::none ? std::nullopt
                                            : std::optional<QByteArrayView>(m_list.strings.bytes(id));
    }

    const Data& m_list;
    const Capture& m_capture;
};

class CompactSessionList::SessionView {
public:
    SessionView(const Data& list, const Session& session)
        : m_list(list)
        , m_session(session) {}
    const QUuid& id() const { return m_session.id; }
    QByteArrayView appId() const { return m_list.strings.bytes(m_session.appId); }
    QByteArrayView appName() const { return m_list.strings.bytes(m_session.appName); }
    QDateTime startTime() const { return dateTime(m_session.startTime, m_session.startForm); }
    std::optional<QDateTime> endTime() const {
        return m_session.endForm == TimeForm::absent
                   ? std::nullopt
                   : std::optional<QDateTime>(dateTime(m_session.endTime, m_session.endForm));
    }
    std::optional<QByteArrayView> clickUpTaskId() const { return optionalText(m_session.clickUpTaskId); }
    bool hasWindowTitles() const { return m_session.titlesForm != TitlesForm::none; }
    template <typename Function>
    void forEachWindowTitle(Function&& function) const {
        if (m_session.titlesForm == TitlesForm::fromCaptures) {
            for (const Capture& capture : captures()) {
                if (!capture.isRedacted) {
                    function(m_list.strings.bytes(capture.title));
                }
            }
        } else if (m_session.titlesForm == TitlesForm::listed) {
            for (quint32 i = 0; i < m_session.titleCount; ++i) {
                function(m_list.strings.bytes(m_list.titles[m_session.firstTitle + i]));
            }
        }
    }
    template <typename Function>
    void forEachCapture(Function&& function) const {
        for (const Capture& capture : captures()) {
            function(CaptureView(m_list, capture));
        }
    }
    std::optional<QByteArrayView> projectContext() const { return optionalText(m_session.projectContext); }

private:
    std::span<const Capture> captures() const {
        return std::span<const Capture>(m_list.captures)
            .subspan(m_session.firstCapture, m_session.captureCount);
    }
    std::optional<QByteArrayView> optionalText(quint32 id) const {
        return id == UsageStringTable::none ? std::nullopt
                                            : std::optional<QByteArrayView>(m_list.strings.bytes(id));
    }

    const Data& m_list;
    const Session& m_session;
};

CompactSessionList::CompactSessionList()
    : m_data(std::make_shared<Data>()) {}

CompactSessionList::CompactSessionList(const QList<AppUsageSession>& sessions)
    : CompactSessionList() {
    m_data->sessions.reserve(size_t(sessions.size()));
    size_t captures = 0;
    for (const AppUsageSession& session : sessions) {
        captures += size_t(session.windowCaptures.size());
    }
    m_data->captures.reserve(captures);
    for (const AppUsageSession& session : sessions) {
        append(session);
    }
    m_data->titles.shrink_to_fit();
    m_data->strings.squeeze();
}

CompactSessionList::Data& CompactSessionList::ownData() {
    if (m_data.use_count() > 1) {
        // A copy still reads the shared data (perhaps on another thread): it stays as it is.
        m_data = std::make_shared<Data>(*m_data);
    } else {
        // The last other owner may just have let go on another thread: its reads come before the
        // changes made here.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *m_data;
}

CompactSessionList::TimeForm CompactSessionList::formOf(const QDateTime& moment) {
    return moment.isValid() ? TimeForm::valid : TimeForm::invalid;
}

QDateTime CompactSessionList::dateTime(qint64 milliseconds, TimeForm form) {
    return form == TimeForm::valid ? QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC) : QDateTime();
}

void CompactSessionList::append(const AppUsageSession& session) {
    Data& data = ownData();
    Session stored;
    stored.id = session.id;
    stored.startForm = formOf(session.startTime);
    stored.startTime = session.startTime.isValid() ? session.startTime.toMSecsSinceEpoch() : 0;
    if (session.endTime) {
        stored.endForm = formOf(*session.endTime);
        stored.endTime = session.endTime->isValid() ? session.endTime->toMSecsSinceEpoch() : 0;
    }
    stored.appId = data.strings.intern(session.appId);
    stored.appName = data.strings.intern(session.appName);
    stored.clickUpTaskId = data.strings.internOptional(session.clickUpTaskId);
    stored.projectContext = data.strings.internOptional(session.projectContext);

    stored.firstCapture = quint32(data.captures.size());
    stored.captureCount = quint32(session.windowCaptures.size());
    for (const WindowTitleCapture& capture : session.windowCaptures) {
        Capture& kept = data.captures.emplace_back();
        kept.id = capture.id;
        kept.capturedAtForm = formOf(capture.capturedAt);
        kept.capturedAt = capture.capturedAt.isValid() ? capture.capturedAt.toMSecsSinceEpoch() : 0;
        kept.title = data.strings.intern(capture.title);
        kept.url = data.strings.internOptional(capture.url);
        kept.emailSubject = data.strings.internOptional(capture.emailSubject);
        kept.emailSender = data.strings.internOptional(capture.emailSender);
        kept.emailMailbox = data.strings.internOptional(capture.emailMailbox);
        kept.isRedacted = capture.isRedacted;
    }

    if (!session.windowTitles) {
        stored.titlesForm = TitlesForm::none;
    } else if (titlesFollowCaptures(session)) {
        stored.titlesForm = TitlesForm::fromCaptures;
    } else {
        stored.titlesForm = TitlesForm::listed;
        stored.firstTitle = quint32(data.titles.size());
        stored.titleCount = quint32(session.windowTitles->size());
        for (const QString& title : *session.windowTitles) {
            data.titles.push_back(data.strings.intern(title));
        }
    }
    data.sessions.push_back(stored);
}

QString CompactSessionList::text(quint32 id, std::vector<QString>& texts) const {
    QString& made = texts[id];
    if (made.isNull()) {
        made = m_data->strings.text(id);
    }
    return made;
}

AppUsageSession CompactSessionList::fullSession(const Session& stored, std::vector<QString>& texts) const {
    const auto optionalText = [&](quint32 id) {
        return id == UsageStringTable::none ? std::nullopt : std::optional<QString>(text(id, texts));
    };
    AppUsageSession session;
    session.id = stored.id;
    session.appId = text(stored.appId, texts);
    session.appName = text(stored.appName, texts);
    session.startTime = dateTime(stored.startTime, stored.startForm);
    if (stored.endForm != TimeForm::absent) {
        session.endTime = dateTime(stored.endTime, stored.endForm);
    }
    session.clickUpTaskId = optionalText(stored.clickUpTaskId);
    session.projectContext = optionalText(stored.projectContext);

    // Made in place: a capture is large to move.
    session.windowCaptures.resize(stored.captureCount);
    auto kept = m_data->captures.cbegin() + stored.firstCapture;
    for (WindowTitleCapture& capture : session.windowCaptures) {
        capture.id = kept->id;
        capture.title = text(kept->title, texts);
        capture.capturedAt = dateTime(kept->capturedAt, kept->capturedAtForm);
        capture.isRedacted = kept->isRedacted;
        capture.url = optionalText(kept->url);
        capture.emailSubject = optionalText(kept->emailSubject);
        capture.emailSender = optionalText(kept->emailSender);
        capture.emailMailbox = optionalText(kept->emailMailbox);
        ++kept;
    }

    switch (stored.titlesForm) {
    case TitlesForm::none:
        break;
    case TitlesForm::fromCaptures: {
        QStringList& titles = session.windowTitles.emplace();
        titles.reserve(session.windowCaptures.size());
        for (const WindowTitleCapture& capture : std::as_const(session.windowCaptures)) {
            if (!capture.isRedacted) {
                titles.append(capture.title);
            }
        }
        break;
    }
    case TitlesForm::listed: {
        QStringList& titles = session.windowTitles.emplace();
        titles.reserve(stored.titleCount);
        for (quint32 i = 0; i < stored.titleCount; ++i) {
            titles.append(text(m_data->titles[stored.firstTitle + i], texts));
        }
        break;
    }
    }
    return session;
}

QList<AppUsageSession> CompactSessionList::sessions() const {
    std::vector<QString> texts(size_t(m_data->strings.count()) + 1);
    QList<AppUsageSession> result;
    result.reserve(size());
    for (const Session& stored : m_data->sessions) {
        result.append(fullSession(stored, texts));
    }
    return result;
}

QList<AppUsageSession> CompactSessionList::sessionsStartedOn(QDate day) const {
    const qint64 from = usageday::start(day).toMSecsSinceEpoch();
    const qint64 to = usageday::start(day.addDays(1)).toMSecsSinceEpoch();
    std::vector<QString> texts(size_t(m_data->strings.count()) + 1);
    QList<AppUsageSession> result;
    for (const Session& stored : m_data->sessions) {
        if (stored.startForm == TimeForm::valid && stored.startTime >= from && stored.startTime < to) {
            result.append(fullSession(stored, texts));
        }
    }
    return result;
}

UsageDayDigest CompactSessionList::digestOfDay(QDate day, qsizetype contextLimit) const {
    const qint64 from = usageday::start(day).toMSecsSinceEpoch();
    const qint64 to = usageday::start(day.addDays(1)).toMSecsSinceEpoch();
    std::vector<const Session*> sessions;
    for (const Session& stored : m_data->sessions) {
        if (stored.startForm == TimeForm::valid && stored.startTime >= from && stored.startTime < to) {
            sessions.push_back(&stored);
        }
    }
    // Summed in the order of the sessions, as DailyUsageSummary sums them, so that the figures are
    // equal to the last bit: an invalid end measures 0, an open session runs to now.
    std::optional<qint64> now;
    std::vector<quint32> apps;
    std::vector<double> durations;
    double total = 0;
    for (const Session* stored : sessions) {
        qint64 end = stored->endTime;
        if (stored->endForm == TimeForm::absent) {
            if (!now) {
                now = Clock::now().toMSecsSinceEpoch();
            }
            end = *now;
        }
        const double seconds =
            stored->endForm == TimeForm::invalid ? 0.0 : double(end - stored->startTime) / 1000.0;
        const auto app = std::find(apps.cbegin(), apps.cend(), stored->appId);
        if (app == apps.cend()) {
            apps.push_back(stored->appId);
            durations.push_back(seconds);
        } else {
            durations[size_t(app - apps.cbegin())] += seconds;
        }
        total += seconds;
    }
    std::vector<size_t> order(apps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return durations[a] > durations[b]; });
    UsageDayDigest digest;
    digest.totalDuration = total;
    const double divisor = total <= 1.0 ? 1.0 : total;
    for (const size_t app : order) {
        const auto first = std::find_if(sessions.cbegin(), sessions.cend(),
                                        [&](const Session* stored) { return stored->appId == apps[app]; });
        digest.apps.append(AppUsageBreakdown{m_data->strings.text(apps[app]),
                                             m_data->strings.text((*first)->appName), durations[app],
                                             durations[app] / divisor * 100.0});
    }
    QStringList contexts = contextsOf(sessions);
    digest.contextCount = contexts.size();
    digest.firstContexts = contexts.mid(0, contextLimit);
    return digest;
}

QStringList CompactSessionList::contextsOf(const std::vector<const Session*>& sessions) const {
    // A capture's context line depends on its texts alone: each distinct set of them is read once.
    using Texts = std::array<quint32, 5>;
    std::vector<Texts> distinct;
    for (const Session* stored : sessions) {
        const auto first = m_data->captures.cbegin() + stored->firstCapture;
        for (auto capture = first; capture != first + stored->captureCount; ++capture) {
            if (!capture->isRedacted) {
                distinct.push_back(Texts{capture->title, capture->url, capture->emailSubject,
                                         capture->emailSender, capture->emailMailbox});
            }
        }
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const auto optionalText = [this](quint32 id) {
        return id == UsageStringTable::none ? std::nullopt : std::optional<QString>(m_data->strings.text(id));
    };
    QSet<QString> lines;
    for (const Texts& texts : distinct) {
        WindowTitleCapture capture;
        capture.title = m_data->strings.text(texts[0]);
        capture.url = optionalText(texts[1]);
        capture.emailSubject = optionalText(texts[2]);
        capture.emailSender = optionalText(texts[3]);
        capture.emailMailbox = optionalText(texts[4]);
        if (std::optional<QString> line = capture.contextString()) {
            lines.insert(std::move(*line));
        }
    }
    QStringList sorted(lines.cbegin(), lines.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool CompactSessionList::hasSessionStartedBefore(qint64 moment) const {
    return std::any_of(m_data->sessions.cbegin(), m_data->sessions.cend(), [moment](const Session& stored) {
        return stored.startForm != TimeForm::valid || stored.startTime < moment;
    });
}

namespace {
bool startsAtOrAfter(std::optional<qint64> from, bool validStart, qint64 start) {
    return !from || (validStart && start >= *from);
}
} // namespace

QByteArray CompactSessionList::dayFile(const QString& date, std::optional<qint64> from,
                                       qsizetype* written) const {
    QByteArray bytes;
    const qsizetype sessions = writeDayFile(
        date, [&bytes](QByteArrayView piece) { bytes.append(piece); }, from);
    if (written) {
        *written = sessions;
    }
    return bytes;
}

qsizetype CompactSessionList::writeDayFile(const QString& date, const UsageDayWriter::Sink& sink,
                                           std::optional<qint64> from, qsizetype pieceBytes) const {
    const Data& data = *m_data;
    UsageDayWriter writer(date, sink, pieceBytes);
    qsizetype sessions = 0;
    for (const Session& stored : data.sessions) {
        if (startsAtOrAfter(from, stored.startForm == TimeForm::valid, stored.startTime)) {
            writer.appendSession(SessionView(data, stored));
            ++sessions;
        }
    }
    writer.finish();
    return sessions;
}
