#include "platform/browsers/ChromiumSessionLog.h"

#include "platform/browsers/ChromiumSessionReplay.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
using Candidate = ChromiumSessionLog::Candidate;

// Versions 1 and 3 are plain; 2 and 4 are encrypted with a key this program does not have.
bool readableVersion(qint32 version) {
    return version == 1 || version == 3;
}
bool encryptedVersion(qint32 version) {
    return version == 2 || version == 4;
}

// Every open tab with a page; each window's selected tab (by its place among the window's tabs, as
// the browser restores it) marked as the window's front tab.
QList<Candidate> openTabs(const ChromiumSessionReplay& session) {
    QList<Candidate> all;
    QList<qint32> positions;                 // of the tabs in all
    QHash<qint32, QList<qsizetype>> windows; // window id → its tabs in all
    for (const auto& [id, tab] : session.tabs) {
        const ChromiumTabHistory::Navigation* current = tab.current();
        if (!current || !session.open(tab)) {
            continue;
        }
        const bool active = tab.window && tab.window == session.activeWindow;
        all.append(Candidate{tab.window, *current, !tab.window, active});
        positions.append(tab.position);
        if (tab.window) {
            windows[*tab.window].append(all.size() - 1);
        }
    }
    for (auto window = windows.begin(); window != windows.end(); ++window) {
        QList<qsizetype>& tabs = window.value();
        const qint32 selected = session.selectedPosition.value(window.key(), -1);
        if (selected >= 0) {
            // The selected place among the window's tabs in their order, found without sorting them.
            const auto place = tabs.begin() + std::min<qsizetype>(selected, tabs.size() - 1);
            std::nth_element(tabs.begin(), place, tabs.end(), [&](qsizetype a, qsizetype b) {
                return std::pair(positions[a], all[a].navigation.written) <
                       std::pair(positions[b], all[b].navigation.written);
            });
            all[*place].front = true;
        } else {
            // No selection written: the tab navigated last.
            const auto newest =
                std::max_element(tabs.cbegin(), tabs.cend(), [&all](qsizetype a, qsizetype b) {
                    return all[a].navigation.written < all[b].navigation.written;
                });
            all[*newest].front = true;
        }
    }
    return all;
}
} // namespace

ChromiumSessionLog ChromiumSessionLog::read(const QByteArray& file, const QDateTime& modified) {
    ChromiumSessionLog log;
    log.file = file;
    log.modified = modified;
    if (file.size() < 8 || !file.startsWith("SNSS")) {
        log.problem = u"the browser's session file could not be read"_s;
        return log;
    }
    const qint32 version = PickleReader(file, 4, 4).int32().value_or(0);
    if (encryptedVersion(version)) {
        log.problem = u"the browser's session file is encrypted"_s;
        return log;
    }
    if (!readableVersion(version)) {
        log.problem = u"the browser's session file has an unknown version"_s;
        return log;
    }
    ChromiumSessionReplay session;
    session.replay(file);
    log.candidates = openTabs(session);
    if (log.candidates.isEmpty()) {
        log.problem = u"the browser's session file holds no open tab"_s;
    }
    log.activeWindow = session.activeWindow;
    for (const Candidate& candidate : std::as_const(log.candidates)) {
        if (candidate.window && !log.windows.contains(*candidate.window)) {
            log.windows.insert(*candidate.window, session.windows.value(*candidate.window));
        }
    }
    return log;
}

const Candidate* ChromiumSessionLog::markedFront() const {
    const Candidate* newest = nullptr;
    for (const Candidate& candidate : candidates) {
        if (!candidate.front) {
            continue;
        }
        if (candidate.inActiveWindow) {
            return &candidate;
        }
        if (!newest || candidate.navigation.written > newest->navigation.written) {
            newest = &candidate;
        }
    }
    return newest;
}

BrowserTab ChromiumSessionLog::tabOf(const Candidate& candidate) const {
    return BrowserTab{PickleReader::utf8(file, candidate.navigation.url), titleOf(candidate), QString()};
}

QString ChromiumSessionLog::titleOf(const Candidate& candidate) const {
    return PickleReader::utf16(file, candidate.navigation.title);
}
