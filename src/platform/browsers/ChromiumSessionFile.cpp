#include "platform/browsers/ChromiumSessionFile.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/browsers/BrowserWindowTitle.h"
#include "platform/browsers/ChromiumSessionLog.h"
#include "platform/browsers/FileStamp.h"
#include "platform/browsers/FrontWindowChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {
using Candidate = ChromiumSessionLog::Candidate;

// Whether text begins like the address: up to the address's first escape or non-ASCII byte, which a
// shown address may decode, the same letters in either case.
bool beginsLike(const QString& text, QByteArrayView address) {
    for (qsizetype i = 0; i < address.size(); ++i) {
        const auto byte = quint8(address[i]);
        if (byte == '%' || byte >= 0x80) {
            return true;
        }
        if (i >= text.size() || text[i].toCaseFolded() != QChar(QLatin1Char(char(byte))).toCaseFolded()) {
            return false;
        }
    }
    return true;
}

// Whether a window titled windowTitle may show the untitled page at url (its UTF-8 bytes): its title
// then begins with the address, with or without the scheme. A test of the bytes, before the address
// is decoded and parsed (which would cost more than the rest of a look-up among many untitled tabs).
bool mayShowAddress(const QString& windowTitle, QByteArrayView url) {
    const qsizetype scheme = url.indexOf("://");
    if (scheme < 0 || url.contains("xn--") || url.contains("XN--")) {
        return true; // an address whose shown form may begin otherwise
    }
    return beginsLike(windowTitle, url) || beginsLike(windowTitle, url.sliced(scheme + 3));
}

// Of the tabs whose page the window shows, the longest title ("Docs - Notes" over "Docs"), then a
// window's front tab, then one of the active window, then the one written last; none when no page
// fits the title.
template <typename Filter>
const Candidate* byTitle(const ChromiumSessionLog& digest, const QString& windowTitle, Filter allowed) {
    const Candidate* best = nullptr;
    qsizetype bestTitle = -1;
    for (const Candidate& candidate : digest.candidates) {
        if (!allowed(candidate)) {
            continue;
        }
        // The address counts only for a page without a title.
        const QString title = digest.titleOf(candidate);
        const PickleReader::Span address = candidate.navigation.url;
        if (title.isEmpty() &&
            !mayShowAddress(windowTitle,
                            QByteArrayView(digest.file.constData() + address.offset, address.size))) {
            continue;
        }
        if (!browserwindowtitle::shows(
                windowTitle, title, title.isEmpty() ? PickleReader::utf8(digest.file, address) : QString())) {
            continue;
        }
        const auto rank = [](const Candidate& c, qsizetype titleSize) {
            return std::tuple(titleSize, c.front, c.inActiveWindow, c.navigation.written);
        };
        if (!best || rank(candidate, title.size()) > rank(*best, bestTitle)) {
            best = &candidate;
            bestTitle = title.size();
        }
    }
    return best;
}

// The tab of one session file; whether the window's title vouches for it; whether the file holds a
// window in the place of the X window in front (its answer then stands, found or not).
struct Answer {
    BrowserTab tab;
    bool byTitle = false;
    bool placed = false;
};

Answer answer(const ChromiumSessionLog& digest, const BrowserWindow& window) {
    if (!digest.problem.isEmpty()) {
        return {BrowserTab::failure(digest.problem)};
    }
    std::optional<FrontWindowChoice> choice;
    const Candidate* marked = nullptr;
    if (window.geometry) {
        QList<FrontWindowChoice::Window> places;
        for (auto it = digest.windows.cbegin(); it != digest.windows.cend(); ++it) {
            places.append({it.key(), it.value()});
        }
        choice = FrontWindowChoice::among(places, *window.geometry, digest.activeWindow, digest.modified,
                                          window.frontSince);
        for (const Candidate& candidate : digest.candidates) {
            if (candidate.front && choice->chosen && candidate.window == choice->chosen) {
                marked = &candidate;
            }
        }
    } else {
        marked = digest.markedFront();
    }
    const bool placed = choice && !choice->fitting.isEmpty();
    if (!window.title.isEmpty()) {
        const Candidate* best = byTitle(digest, window.title, [&choice](const Candidate& candidate) {
            return !choice || (candidate.window && choice->fitting.contains(*candidate.window));
        });
        if (best) {
            return {digest.tabOf(*best), true, placed};
        }
    }
    // A browser that stores no page titles (Chromium 156 and later): the tab the session marks, once
    // the file was written after the window's title last changed in front (until then the mark is the
    // tab that was in front before). A title that does not match says the browser has not written the
    // page in front yet.
    if (marked && (window.title.isEmpty() || marked->navigation.title.size == 0)) {
        if (!FrontWindowChoice::markWritten(digest.modified, window.titleSince)) {
            return {BrowserTab::failure(u"the browser has not saved the tab now in front yet"_s), false,
                    placed};
        }
        return {digest.tabOf(*marked), false, placed};
    }
    if (choice && !placed) {
        return {BrowserTab::failure(u"the browser has not saved the window in front yet"_s)};
    }
    if (choice && !choice->chosen) {
        return {BrowserTab::failure(u"the browser has not saved yet which of its windows is in front"_s),
                false, placed};
    }
    return {BrowserTab::failure(u"the browser has not saved that tab yet"_s), false, placed};
}

// The profile a session file belongs to: its folder, or the one above its "Sessions" folder.
QString profileOf(const QString& path) {
    QDir folder = QFileInfo(path).dir();
    if (folder.dirName() == u"Sessions"_s) {
        folder.cdUp();
    }
    return folder.absolutePath();
}

} // namespace

// The session files of the folders as one read found them, newest first.
struct ChromiumSessionFile::Sessions {
    FileStamps stamps;
    QList<ChromiumSessionLog> files;
    QString problem; // when there are none
};

ChromiumSessionFile::ChromiumSessionFile(QStringList browserFolders, std::unique_ptr<BrowserTabSource> live)
    : m_live(std::move(live))
    , m_reads(std::make_unique<SessionReads<Sessions>>(
          [folders = std::move(browserFolders)](const Sessions* last) { return readChanged(folders, last); },
          &ChromiumSessionFile::choose)) {}

ChromiumSessionFile::~ChromiumSessionFile() = default;

QString ChromiumSessionFile::browserName() const {
    return u"Chromium"_s;
}

QStringList ChromiumSessionFile::sessionFiles(const QStringList& browserFolders) {
    QList<QFileInfo> found;
    const auto collect = [&found](const QString& profile) {
        const QFileInfo current(QDir(profile).filePath(u"Current Session"_s));
        if (current.isFile()) {
            found << current;
        }
        const QDir sessions(QDir(profile).filePath(u"Sessions"_s));
        found << sessions.entryInfoList({u"Session_*"_s}, QDir::Files);
    };
    for (const QString& folder : browserFolders) {
        // A browser folder is a profile (Opera's) or holds them ("Default", "Profile 1", ...).
        collect(folder);
        for (const QString& profile : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            collect(QDir(folder).filePath(profile));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList paths;
    for (qsizetype i = 0; i < found.size() && i < maxFiles; ++i) {
        paths << found[i].absoluteFilePath();
    }
    return paths;
}

BrowserTab ChromiumSessionFile::tabFromSession(const QByteArray& file, const BrowserWindow& window,
                                               const QDateTime& modified) {
    return answer(ChromiumSessionLog::read(file, modified), window).tab;
}

ChromiumSessionFile::Sessions ChromiumSessionFile::readSessions(const QStringList& browserFolders) {
    Sessions sessions;
    const QStringList paths = sessionFiles(browserFolders);
    if (paths.isEmpty()) {
        sessions.problem = u"no session file of a Chromium-family browser found"_s;
        return sessions;
    }
    // Stamped before they are read: a file rewritten meanwhile is read again next time.
    sessions.stamps = FileStamp::ofEach(paths);
    QStringList profiles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        ChromiumSessionLog file;
        try {
            file = ChromiumSessionLog::read(PrivateFile::read(paths[i], maxFileBytes),
                                            sessions.stamps[i].modified);
        } catch (const PrivateFileError& error) {
            file.problem = u"the browser's session file could not be read ("_s + error.detail() + u')';
        }
        const QString profile = profileOf(paths[i]);
        file.newestOfProfile = !profiles.contains(profile);
        profiles.append(profile);
        sessions.files.append(std::move(file));
    }
    return sessions;
}

std::optional<ChromiumSessionFile::Sessions>
ChromiumSessionFile::readChanged(const QStringList& browserFolders, const Sessions* last) {
    if (last && FileStamp::ofEach(sessionFiles(browserFolders)) == last->stamps) {
        return std::nullopt;
    }
    return readSessions(browserFolders);
}

BrowserTab ChromiumSessionFile::choose(const Sessions& sessions, const BrowserWindow& window) {
    if (sessions.files.isEmpty()) {
        return BrowserTab::failure(sessions.problem);
    }
    // Where the window's place is known, the newest file of the profile that holds a window in that
    // place answers, and no other. Otherwise a tab whose title the window shows, from any file; else
    // the tab marked in front in the newest file that stores no titles; else the newest file's reason.
    const bool placed = window.geometry.has_value();
    std::optional<BrowserTab> marked;
    QString problem;
    for (const ChromiumSessionLog& file : sessions.files) {
        if (placed && !file.newestOfProfile) {
            continue;
        }
        const Answer found = answer(file, window);
        if (found.placed || (found.tab.found() && (found.byTitle || window.title.isEmpty()))) {
            return found.tab;
        }
        if (found.tab.found() && !marked && !placed) {
            marked = found.tab;
        }
        if (problem.isEmpty() && !found.tab.found()) {
            problem = found.tab.problem;
        }
        if (window.title.isEmpty() && !placed) {
            break; // the newest file is the browser used last
        }
    }
    return marked ? *marked : BrowserTab::failure(problem);
}

BrowserTab ChromiumSessionFile::readActiveTab(const QStringList& browserFolders,
                                              const BrowserWindow& window) {
    return choose(readSessions(browserFolders), window);
}

QCoro::Task<BrowserTab> ChromiumSessionFile::activeTab(BrowserWindow window) {
    // The files' question is taken before the live one is awaited: this source may be gone by then.
    const SessionReads<Sessions>::Ask fromFiles = m_reads->asker();
    if (m_live) {
        BrowserTab live = co_await m_live->activeTab(window);
        if (live.found()) {
            co_return live;
        }
    }
    BrowserTab tab = co_await fromFiles(std::move(window));
    co_return tab;
}

FileStamps ChromiumSessionFile::sessionStamps() const {
    return m_reads->lastStamps();
}

int ChromiumSessionFile::readsStarted() const {
    return m_reads->reads();
}

int ChromiumSessionFile::choicesMade() const {
    return m_reads->choices();
}
