/*
 * Indexes one day's sessions for the views that summarize it. The constructor turns each session
 * into flat parallel arrays (start and end in milliseconds, end state, first capture offset,
 * application slot) plus a start-ordered permutation, so durations and blocks need no further
 * QDateTime conversion. The heavier tables, ranked context and title texts, per-application
 * context keys, websites, paths and keywords, are each built on first request under std::call_once
 * and reused. Open sessions are measured against a Now from now(); sharing one across calls ends
 * every open session at the same instant. Cache keeps the last index and rebuilds only for a
 * different session list.
 */
#include "services/usage/UsageDayIndex.h"

#include "core/AppCatalogue.h"
#include "core/CharacterTruncation.h"
#include "core/Clock.h"
#include "services/usage/AppColor.h"
#include "services/usage/KeywordTokens.h"
#include "services/usage/TaskTotals.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

namespace {
// A moment as QDateTime orders it: an invalid one before every valid one.
struct Moment {
    bool valid = false;
    qint64 msecs = 0;

    // Two invalid moments compare equal (neither is less), and an invalid one is less than any
    // valid one, so sorting puts invalid ones first.
    bool operator<(const Moment& other) const {
        if (!valid) {
            return other.valid;
        }
        return other.valid && msecs < other.msecs;
    }
    // QDateTime::msecsTo: 0 when either is invalid.
    qint64 msecsTo(const Moment& other) const { return valid && other.valid ? other.msecs - msecs : 0; }
};

Moment momentOf(const QDateTime& moment) {
    // Converts once; an invalid date-time becomes the invalid Moment with 0 milliseconds.
    return moment.isValid() ? Moment{true, moment.toMSecsSinceEpoch()} : Moment{};
}

// None for no address, an empty one, one QUrl rejects, or one without a host such as a bare
// relative path; otherwise the host as QUrl gives it.
std::optional<QString> hostOf(const std::optional<QString>& address) {
    if (!address || address->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(*address);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url.host();
}

const QSet<QString>& keywordStopWords() {
    // Lower-case words, compared after lowering; the set is built once, on the first call.
    static const QSet<QString> words{
        QStringLiteral("the"),  QStringLiteral("and"),      QStringLiteral("for"),  QStringLiteral("with"),
        QStringLiteral("from"), QStringLiteral("this"),     QStringLiteral("that"), QStringLiteral("new"),
        QStringLiteral("tab"),  QStringLiteral("untitled"), QStringLiteral("file"), QStringLiteral("edit"),
        QStringLiteral("view"), QStringLiteral("window"),   QStringLiteral("help")};
    return words;
}

// Keys in order of first appearance.
class KeyTable {
public:
    // Fills the given Table: keys and flags grow in step, one flag per key, and entries gets a
    // (session, key place) pair per credit, repeats included, so a key seen three times in a
    // session is credited three times.
    explicit KeyTable(UsageDayIndex::Table& table)
        : m_table(table) {}

    // The key's place, added (with the flag) when new.
    qsizetype add(const QString& key, int flag = 0) {
        // A known key returns its place and keeps the flag it was first added with; a differing
        // flag passed later has no effect.
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            return *found;
        }
        const qsizetype at = m_table.keys.size();
        m_index.insert(key, at);
        m_table.keys.append(key);
        m_table.flags.append(flag);
        return at;
    }
    // The same for a key that may not own its text (QString::fromRawData): a copy is kept.
    qsizetype addCopy(const QString& key) {
        const auto found = m_index.constFind(key);
        // The lookup uses the borrowed text as it is; only a new key is deep-copied, because the
        // borrowed buffer is rewritten for the next word.
        return found != m_index.cend() ? *found : add(QString(key.unicode(), key.size()));
    }
    void credit(qsizetype session, qsizetype key) { m_table.entries.append({session, key}); }

private:
    UsageDayIndex::Table& m_table;
    QHash<QString, qsizetype> m_index;
};

// Distinct texts sorted, and each text's rank among them.
QList<qsizetype> rank(const QStringList& distinct, QStringList& sorted) {
    // Sorts positions rather than strings, then inverts the order: for ["b","a","c"] the order is
    // [1,0,2], sorted becomes ["a","b","c"] and ranks [1,0,2]. QString's < compares UTF-16 units,
    // so upper case sorts before lower case.
    QList<qsizetype> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return distinct[a] < distinct[b]; });
    QList<qsizetype> ranks(distinct.size());
    sorted.clear();
    sorted.reserve(distinct.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        ranks[order[i]] = i;
        sorted.append(distinct[order[i]]);
    }
    return ranks;
}

// Each capture's text (textOf gives none for a capture that has none) as its rank among the day's
// distinct texts, sorted into `sorted`; -1 for a capture without a text. Captures in session order.
template <typename TextOf>
QList<qsizetype> rankEachCapture(const QList<AppUsageSession>& sessions, qsizetype captureCount,
                                 TextOf textOf, QStringList& sorted) {
    // Texts get ids in order of first appearance, then ids are mapped to sorted ranks; the result
    // has one entry per capture across all sessions, lining up with m_firstCapture's offsets.
    QStringList distinct;
    QHash<QString, qsizetype> ids;
    QList<qsizetype> idOf;
    idOf.reserve(captureCount);
    ids.reserve(captureCount);
    distinct.reserve(captureCount);
    for (const AppUsageSession& session : sessions) {
        for (const WindowTitleCapture& capture : session.windowCaptures) {
            std::optional<QString> text = textOf(capture);
            if (!text) {
                idOf.append(-1);
                continue;
            }
            const auto found = ids.constFind(*text);
            if (found != ids.cend()) {
                idOf.append(*found);
            } else {
                idOf.append(distinct.size());
                ids.insert(*text, distinct.size());
                distinct.append(std::move(*text));
            }
        }
    }
    const QList<qsizetype> ranks = rank(distinct, sorted);
    QList<qsizetype> ranked;
    ranked.reserve(idOf.size());
    for (const qsizetype id : std::as_const(idOf)) {
        ranked.append(id < 0 ? -1 : ranks[id]);
    }
    return ranked;
}
} // namespace

UsageDayIndex::UsageDayIndex(QList<AppUsageSession> sessions)
    : m_sessions(std::move(sessions)) {
    // m_endState holds 2 for an open session (its end is taken from now), 1 for a valid end and 0
    // for an invalid one; m_hasOpen lets now() skip the clock when nothing is open.
    const qsizetype count = m_sessions.size();
    m_startMSecs.reserve(count);
    m_endMSecs.reserve(count);
    m_startValid.reserve(count);
    m_endState.reserve(count);
    m_firstCapture.reserve(count);
    m_appOf.reserve(count);
    QHash<QString, qsizetype> appIndex;
    qsizetype captures = 0;
    // Sessions run back to back: one that starts as the one before it ended takes that end's
    // conversion (equal date-times convert alike, and comparing two local ones asks no time zone).
    const QDateTime* lastEnd = nullptr;
    Moment lastEndMoment;
    // Iterating as_const keeps m_sessions from detaching, so lastEnd keeps pointing into the list
    // the index holds.
    for (const AppUsageSession& session : std::as_const(m_sessions)) {
        const Moment start =
            lastEnd && session.startTime == *lastEnd ? lastEndMoment : momentOf(session.startTime);
        m_startValid.append(start.valid);
        m_startMSecs.append(start.msecs);
        if (!session.endTime) {
            m_endState.append(2);
            m_endMSecs.append(0);
            m_hasOpen = true;
        } else {
            const Moment end = momentOf(*session.endTime);
            // Only closed sessions move lastEnd; after an open one, the next start is still
            // compared with the last closed end.
            lastEnd = &*session.endTime;
            lastEndMoment = end;
            m_endState.append(end.valid ? 1 : 0);
            m_endMSecs.append(end.msecs);
        }
        // Prefix sums of capture counts: counts 2, 0 and 3 give offsets 0, 2, 2 plus the closing 5
        // appended after the loop, so session s owns captures [m_firstCapture[s], m_firstCapture[s
        // + 1]).
        m_firstCapture.append(captures);
        captures += session.windowCaptures.size();

        // Applications get slots in order of first appearance and take the name and colour of
        // their first session.
        const auto found = appIndex.constFind(session.appId);
        if (found != appIndex.cend()) {
            m_appOf.append(*found);
        } else {
            appIndex.insert(session.appId, m_apps.size());
            m_appOf.append(m_apps.size());
            m_apps.append(session.appId);
            m_firstNames.append(session.appName);
            m_colors.append(appColor(session.appId));
        }
    }
    m_firstCapture.append(captures);

    m_byStart.resize(count);
    std::iota(m_byStart.begin(), m_byStart.end(), 0);
    // Stable, so sessions with equal start times keep their list order.
    std::stable_sort(m_byStart.begin(), m_byStart.end(), [this](qsizetype a, qsizetype b) {
        return m_sessions[a].startTime < m_sessions[b].startTime;
    });
}

// Identity, not content: the caller's list must share this index's data. The index holds its own
// copy, so changing the caller's list detaches it and changes its data pointer; two empty lists of
// equal size always match.
bool UsageDayIndex::isOf(const QList<AppUsageSession>& sessions) const {
    return sessions.size() == m_sessions.size() &&
           (sessions.isEmpty() || sessions.constData() == m_sessions.constData());
}

// Reads the clock only when some session is open; otherwise returns a default Now, which closed
// sessions never consult.
UsageDayIndex::Now UsageDayIndex::now() const {
    if (!m_hasOpen) {
        return {};
    }
    const QDateTime moment = Clock::now();
    return {moment, moment.isValid() ? moment.toMSecsSinceEpoch() : 0};
}

double UsageDayIndex::duration(qsizetype session, const Now& now) const {
    return double(durationMSecs(session, now)) / 1000.0;
}

// Works on the cached milliseconds: start 09:00 and stored end 09:30 give 1,800,000; an open
// session ends at now; an invalid start, end or now gives 0.
qint64 UsageDayIndex::durationMSecs(qsizetype session, const Now& now) const {
    const Moment start{m_startValid[session], m_startMSecs[session]};
    const char state = m_endState[session];
    const Moment end =
        state == 2 ? Moment{now.moment.isValid(), now.msecs} : Moment{state == 1, m_endMSecs[session]};
    return start.msecsTo(end);
}

// Spreads the session's seconds evenly over its captures, so 600 s over 4 captures is 150 s each;
// without captures the whole duration is returned.
double UsageDayIndex::share(qsizetype session, const Now& now) const {
    const qsizetype count = m_sessions[session].windowCaptures.size();
    return duration(session, now) / double(count > 0 ? count : 1);
}

// For an open session this is now.moment, invalid if that Now was taken while no session was open.
QDateTime UsageDayIndex::endOrNow(qsizetype session, const Now& now) const {
    const std::optional<QDateTime>& end = m_sessions[session].endTime;
    return end ? *end : now.moment;
}

const UsageDayIndex::Captures& UsageDayIndex::captures() const {
    // Built once, on the first call from any thread, and reused after; this holds because
    // m_sessions never changes after construction.
    std::call_once(m_capturesOnce, [this] {
        m_captures.contextRank = rankEachCapture(
            m_sessions, m_firstCapture.constLast(),
            [](const WindowTitleCapture& capture) { return capture.contextString(); }, m_captures.contexts);
    });
    return m_captures;
}

const UsageDayIndex::Titles& UsageDayIndex::titles() const {
    std::call_once(m_titlesOnce, [this] {
        m_titles.titleRank = rankEachCapture(
            m_sessions, m_firstCapture.constLast(),
            [](const WindowTitleCapture& capture) {
                // Redacted captures get rank -1, so their titles appear in no list.
                return capture.isRedacted ? std::nullopt : std::optional<QString>(capture.title);
            },
            m_titles.titles);
    });
    return m_titles;
}

QStringList UsageDayIndex::unionOf(const QList<qsizetype>& sessions, const QList<qsizetype>& ranks,
                                   const QStringList& sorted) const {
    QList<qsizetype> found;
    for (const qsizetype session : sessions) {
        for (qsizetype at = m_firstCapture[session]; at < m_firstCapture[session + 1]; ++at) {
            if (ranks[at] >= 0) {
                found.append(ranks[at]);
            }
        }
    }
    // Picks the cheaper way to drop repeats: with 100 distinct texts, 20 ranks (160 >= 100) are
    // marked in a bitmap and read back in order, while 5 ranks (40 < 100) are sorted and uniqued.
    // Either way the ranks come out ascending, so the texts are sorted.
    if (found.size() * 8 >= sorted.size()) {
        // Many ranks against the distinct texts: marking them is cheaper than sorting them.
        std::vector<bool> seen(size_t(sorted.size()), false);
        for (const qsizetype rank : std::as_const(found)) {
            seen[size_t(rank)] = true;
        }
        found.clear();
        for (qsizetype rank = 0; rank < sorted.size(); ++rank) {
            if (seen[size_t(rank)]) {
                found.append(rank);
            }
        }
    } else {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    QStringList texts;
    texts.reserve(found.size());
    for (const qsizetype at : std::as_const(found)) {
        texts.append(sorted[at]);
    }
    return texts;
}

const QStringList& UsageDayIndex::contexts() const {
    return captures().contexts;
}

QStringList UsageDayIndex::contextsOf(const QList<qsizetype>& sessions) const {
    const Captures& all = captures();
    return unionOf(sessions, all.contextRank, all.contexts);
}

// The most frequent context line among the session's captures; a tie goes to the one that reached
// the top count first, so A, B, B, A gives B. None when no capture has a context.
std::optional<QString> UsageDayIndex::dominantContextOf(qsizetype session) const {
    const Captures& all = captures();
    QHash<qsizetype, int> counts;
    qsizetype best = -1;
    int bestCount = 0;
    for (qsizetype at = m_firstCapture[session]; at < m_firstCapture[session + 1]; ++at) {
        const qsizetype rank = all.contextRank[at];
        if (rank < 0) {
            continue;
        }
        const int count = ++counts[rank];
        if (count > bestCount) {
            bestCount = count;
            best = rank;
        }
    }
    if (best < 0) {
        return std::nullopt;
    }
    return all.contexts[best];
}

QStringList UsageDayIndex::windowTitlesOf(const QList<qsizetype>& sessions) const {
    const Titles& all = titles();
    return unionOf(sessions, all.titleRank, all.titles);
}

const UsageDayIndex::Table& UsageDayIndex::contextDetails(qsizetype app) const {
    std::call_once(m_detailsOnce, [this] {
        // Every application's table is built in this one pass; resizing first fixes the tables in
        // place before the KeyTables take references to them.
        m_details.resize(m_apps.size());
        std::vector<KeyTable> tables;
        tables.reserve(m_details.size());
        for (Table& table : m_details) {
            tables.emplace_back(table);
        }
        for (qsizetype s = 0; s < m_sessions.size(); ++s) {
            KeyTable& table = tables[size_t(m_appOf[s])];
            for (const WindowTitleCapture& capture : m_sessions[s].windowCaptures) {
                // A redacted capture keeps nothing that may be shown, its stored address included.
                if (capture.isRedacted) {
                    continue;
                }
                QString key;
                // Key preference: a non-empty address, then the e-mail line, then a non-empty
                // cleaned title, then the raw title; a capture whose key is still empty is not
                // counted.
                if (capture.url && !capture.url->isEmpty()) {
                    key = *capture.url;
                } else if (std::optional<QString> line = capture.emailLine()) {
                    key = *line;
                } else if (std::optional<QString> cleaned = capture.cleanedTitle();
                           cleaned && !cleaned->isEmpty()) {
                    key = *cleaned;
                } else {
                    key = capture.title;
                }
                if (!key.isEmpty()) {
                    table.credit(s, table.add(key));
                }
            }
        }
    });
    // app is the slot in first-appearance order, as m_appOf holds it.
    return m_details[app];
}

const UsageDayIndex::Table& UsageDayIndex::websites() const {
    std::call_once(m_websitesOnce, [this] {
        KeyTable table(m_websites);
        for (qsizetype s = 0; s < m_sessions.size(); ++s) {
            const AppUsageSession& session = m_sessions[s];
            // Only sessions of applications the catalogue marks as reported browsers count, and
            // only captures whose address yields a host; keys are hosts, so the pages of one site
            // share one key.
            const AppCatalogue::App* known = AppCatalogue::find(session.appId);
            if (!known || !known->reportedBrowser) {
                continue;
            }
            for (const WindowTitleCapture& capture : session.windowCaptures) {
                if (const std::optional<QString> host = hostOf(capture.url)) {
                    table.credit(s, table.add(*host));
                }
            }
        }
    });
    return m_websites;
}

const UsageDayIndex::Table& UsageDayIndex::paths() const {
    std::call_once(m_pathsOnce, [this] {
        // Made once per process; the tests below are substring tests, so an extension anywhere in
        // the text counts.
        static const QStringList extensions{
            QStringLiteral(".swift"), QStringLiteral(".ts"), QStringLiteral(".js"), QStringLiteral(".py"),
            QStringLiteral(".php"),   QStringLiteral(".go"), QStringLiteral(".rs")};
        const Captures& all = captures();
        KeyTable table(m_paths);
        for (qsizetype s = 0; s < m_sessions.size(); ++s) {
            const AppUsageSession& session = m_sessions[s];
            const bool terminal = AppCatalogue::is(session.appId, AppCatalogue::Kind::terminal);
            if (!terminal && !AppCatalogue::is(session.appId, AppCatalogue::Kind::editor)) {
                continue;
            }
            for (qsizetype at = m_firstCapture[s]; at < m_firstCapture[s + 1]; ++at) {
                // Redacted captures have no context line.
                const qsizetype context = all.contextRank[at];
                if (context < 0) {
                    continue;
                }
                const QString& text = all.contexts[context];
                // Every context line of a terminal counts; an editor's only when it looks like a
                // path, starting with "~/" or "/", or containing one of the extensions.
                bool counts =
                    terminal || text.startsWith(QLatin1String("~/")) || text.startsWith(QLatin1Char('/'));
                for (qsizetype i = 0; !counts && i < extensions.size(); ++i) {
                    counts = text.contains(extensions[i]);
                }
                if (!counts) {
                    continue;
                }
                // Flag 1 marks a directory: "~/src/app/" and "/usr/lib" are directories,
                // "~/src/main.py" is not; a key keeps the flag it was first added with.
                const bool isDirectory = !text.contains(QLatin1Char('.')) || text.endsWith(QLatin1Char('/'));
                table.credit(s, table.add(text, isDirectory ? 1 : 0));
            }
        }
    });
    return m_paths;
}

const UsageDayIndex::Table& UsageDayIndex::keywords() const {
    std::call_once(m_keywordsOnce, [this] {
        KeyTable table(m_keywords);
        // Both are reused across captures; lowered is the buffer that borrowed keys point into,
        // and addCopy copies it when a key is new.
        QList<QStringView> tokens;
        QVarLengthArray<char16_t, 64> lowered;
        for (qsizetype s = 0; s < m_sessions.size(); ++s) {
            for (const WindowTitleCapture& capture : m_sessions[s].windowCaptures) {
                if (capture.isRedacted) {
                    continue;
                }
                tokens.clear();
                // The application's own name in its titles names no work.
                KeywordTokens::appendViews(
                    WindowTitleCapture::withoutApplicationName(capture.title, m_sessions[s].appName), tokens);
                for (const QStringView token : std::as_const(tokens)) {
                    // Plain ASCII (no carriage return) has one character per unit and lowers letter by
                    // letter: such a word is looked up without a copy.
                    bool plain = true;
                    for (const QChar ch : token) {
                        plain &= ch.unicode() < 0x80 && ch != QLatin1Char('\r');
                    }
                    QString key;
                    if (plain) {
                        if (token.size() < 3) {
                            continue;
                        }
                        lowered.resize(token.size());
                        for (qsizetype i = 0; i < token.size(); ++i) {
                            const char16_t ch = token[i].unicode();
                            // Lowers A to Z only, by adding 32: 'Q' (81) becomes 'q' (113); other
                            // ASCII stays as it is.
                            lowered[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
                        }
                        key = QString::fromRawData(reinterpret_cast<const QChar*>(lowered.constData()),
                                                   lowered.size());
                    } else {
                        const QString word = token.toString();
                        // Non-ASCII words are measured with characterCount rather than UTF-16
                        // units, and lowered with QString::toLower.
                        if (characterCount(word) < 3) {
                            continue;
                        }
                        key = word.toLower();
                    }
                    if (keywordStopWords().contains(key)) {
                        continue;
                    }
                    // Credited once per occurrence, so a word that recurs across titles weighs
                    // more.
                    table.credit(s, table.addCopy(key));
                }
            }
        }
    });
    return m_keywords;
}

// Walks sessions by start and opens a new block when the gap from the block's latest end to the
// next start exceeds gapMSecs. With a 5-minute gap, 09:00–09:30 and 09:33–10:00 share a block (3
// minutes) and 10:10 opens another (10 minutes). An invalid moment gives a gap of 0, so that
// session joins the open block.
QList<UsageDayIndex::Block> UsageDayIndex::blocks(qint64 gapMSecs, const Now& now) const {
    QList<Block> blocks;
    if (m_sessions.isEmpty()) {
        return blocks;
    }
    auto endMoment = [&](qsizetype s) {
        const char state = m_endState[s];
        return state == 2 ? Moment{now.moment.isValid(), now.msecs} : Moment{state == 1, m_endMSecs[s]};
    };
    const qsizetype first = m_byStart.first();
    // Seeded from the earliest start; its empty session list keeps the first pass from closing it.
    Block open{m_sessions[first].startTime, endOrNow(first, now), {}};
    Moment openEnd = endMoment(first);
    for (const qsizetype s : m_byStart) {
        const Moment end = endMoment(s);
        const Moment start{m_startValid[s], m_startMSecs[s]};
        if (!open.sessions.isEmpty() && openEnd.msecsTo(start) > gapMSecs) {
            blocks.append(std::move(open));
            open = Block{m_sessions[s].startTime, endOrNow(s, now), {}};
            openEnd = end;
        }
        open.sessions.append(s);
        // The block lasts until the latest end seen, not the end of the session added last.
        if (openEnd < end) {
            open.endTime = endOrNow(s, now);
            openEnd = end;
        }
    }
    blocks.append(std::move(open));
    return blocks;
}

// Groups sessions by task id in first-appearance order, with all sessions lacking one in a single
// group, sums each group's duration, then sorts the untracked group first and the rest longest
// first, ties keeping first appearance.
QList<UsageDayIndex::Task> UsageDayIndex::tasks(const Now& now) const {
    QList<Task> groups;
    QHash<QString, qsizetype> tracked;
    std::optional<qsizetype> untracked;
    for (qsizetype s = 0; s < m_sessions.size(); ++s) {
        const std::optional<QString>& taskId = m_sessions[s].clickUpTaskId;
        qsizetype at = -1;
        if (taskId) {
            const auto found = tracked.constFind(*taskId);
            if (found != tracked.cend()) {
                at = *found;
            } else {
                at = groups.size();
                tracked.insert(*taskId, at);
                groups.append(Task{taskId, {}, 0});
            }
        } else if (untracked) {
            at = *untracked;
        } else {
            at = groups.size();
            untracked = at;
            groups.append(Task{std::nullopt, {}, 0});
        }
        groups[at].sessions.append(s);
    }
    for (Task& group : groups) {
        for (const qsizetype s : std::as_const(group.sessions)) {
            group.total += duration(s, now);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Task& a, const Task& b) {
        const bool aUntracked = !a.taskId.has_value();
        const bool bUntracked = !b.taskId.has_value();
        if (aUntracked != bUntracked) {
            return aUntracked;
        }
        return a.total > b.total;
    });
    return groups;
}

// Sums, per task id, the durations of the sessions that carry one; which id wins is
// TaskTotals::dominant's rule, and sessions without an id add nothing.
std::optional<QString> UsageDayIndex::dominantTaskId(const QList<qsizetype>& sessions, const Now& now) const {
    TaskTotals totals;
    for (const qsizetype s : sessions) {
        if (const std::optional<QString>& taskId = m_sessions[s].clickUpTaskId) {
            totals.add(*taskId, duration(s, now));
        }
    }
    return totals.dominant();
}

// Groups by display name, not id, so two applications showing the same name share one entry;
// longest first, ties in first-appearance order.
QList<QPair<QString, double>> UsageDayIndex::secondsByAppName(const QList<qsizetype>& sessions,
                                                              const Now& now) const {
    QList<QPair<QString, double>> result;
    QHash<QString, qsizetype> index;
    for (const qsizetype s : sessions) {
        const QString& name = m_sessions[s].appName;
        const auto found = index.constFind(name);
        if (found == index.cend()) {
            index.insert(name, result.size());
            result.append({name, duration(s, now)});
        } else {
            result[*found].second += duration(s, now);
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return result;
}

// Returns the held index when it was built from this very list; otherwise builds one from a copy
// of the list and stores it, while callers already holding the old index keep it alive through
// their shared pointer.
std::shared_ptr<const UsageDayIndex> UsageDayIndex::Cache::of(const QList<AppUsageSession>& sessions) const {
    std::shared_ptr<const UsageDayIndex> index = m_index.load();
    if (index && index->isOf(sessions)) {
        return index;
    }
    index = std::make_shared<const UsageDayIndex>(sessions);
    m_index.store(index);
    return index;
}
