#include "platform/ChromiumSessionFile.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/BrowserWindowTitle.h"
#include "platform/WorkerRead.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The command ids this reader uses (the browser's own numbering).
enum Command : quint8 {
    setTabWindow = 0,                   // window id, tab id
    setTabIndexInWindow = 2,            // tab id, position
    navigationPathPrunedFromBack = 5,   // tab id, count kept
    updateTabNavigation = 6,            // pickle: tab id, navigation index, address, title, ...
    setSelectedNavigationIndex = 7,     // tab id, navigation index
    setSelectedTabInIndex = 8,          // window id, position
    navigationPathPrunedFromFront = 11, // tab id, count removed
    tabClosed = 16,                     // tab id, time
    windowClosed = 17,                  // window id, time
    setActiveWindow = 20,               // window id
    navigationPathPruned = 24,          // tab id, first index removed, count removed
};

// Versions 1 and 3 are plain; 2 and 4 are encrypted with a key this program does not have.
bool readableVersion(qint32 version) {
    return version == 1 || version == 3;
}
bool encryptedVersion(qint32 version) {
    return version == 2 || version == 4;
}

// Where a string's bytes are in the file; decoded only for the tabs that are looked at.
struct Span {
    qsizetype offset = 0;
    qsizetype size = 0;
};

// Little-endian reads within a payload; every read is bounds-checked.
class Reader {
public:
    Reader(const QByteArray& file, qsizetype offset, qsizetype size)
        : m_data(file.constData())
        , m_offset(offset)
        , m_end(offset + size) {}

    std::optional<qint32> int32() {
        if (m_end - m_offset < 4) {
            return std::nullopt;
        }
        quint32 value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | quint8(m_data[m_offset + i]);
        }
        m_offset += 4;
        return qint32(value);
    }

    // A pickled string: its length, its bytes (of the given width), padded to four bytes.
    std::optional<Span> string(int width) {
        const std::optional<qint32> length = int32();
        if (!length || *length < 0 || qint64(*length) * width > m_end - m_offset) {
            return std::nullopt;
        }
        const Span span{m_offset, qsizetype(*length) * width};
        m_offset = std::min(m_end, m_offset + ((span.size + 3) & ~qsizetype(3)));
        return span;
    }

private:
    const char* m_data;
    qsizetype m_offset;
    qsizetype m_end;
};

QString utf8(const QByteArray& file, Span span) {
    return QString::fromUtf8(file.constData() + span.offset, span.size);
}

QString utf16(const QByteArray& file, Span span) {
    QString text(span.size / 2, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData() + span.offset);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    return text;
}

struct Navigation {
    Span url;              // UTF-8
    Span title;            // UTF-16
    qsizetype written = 0; // the command's ordinal in the file
};

struct Tab {
    explicit Tab(std::pmr::memory_resource* memory)
        : navigations(memory) {}

    std::optional<qint32> window;
    qint32 position = -1;
    std::optional<qint32> selected; // navigation index
    std::pmr::map<qint32, Navigation> navigations;
    bool closed = false;

    // The selected navigation, else the one above it (as the browser restores it), else the last;
    // with none selected, the one written last.
    const Navigation* current() const {
        if (navigations.empty()) {
            return nullptr;
        }
        if (selected) {
            const auto found = navigations.lower_bound(*selected);
            return found != navigations.end() ? &found->second : &navigations.rbegin()->second;
        }
        const Navigation* newest = nullptr;
        for (const auto& [index, navigation] : navigations) {
            if (!newest || navigation.written > newest->written) {
                newest = &navigation;
            }
        }
        return newest;
    }

    // count navigations from index on were dropped; those after them move down.
    void prune(qint64 index, qint64 count) {
        if (selected && *selected >= index) {
            selected = qint32(*selected < index + count ? index - 1 : *selected - count);
        }
        navigations.erase(navigations.lower_bound(qint32(index)),
                          navigations.lower_bound(qint32(std::min<qint64>(index + count, INT32_MAX))));
        std::pmr::map<qint32, Navigation> moved(navigations.get_allocator());
        for (auto at = navigations.lower_bound(qint32(index)); at != navigations.end();) {
            auto node = navigations.extract(at++);
            node.key() = qint32(node.key() - count);
            moved.insert(moved.end(), std::move(node));
        }
        navigations.merge(moved);
    }
};

// What the commands leave: the tabs (in memory taken in large blocks and given back at once, not
// tab by tab), the windows' selections, the closed windows (sorted once replayed).
struct Session {
    std::pmr::monotonic_buffer_resource memory;
    std::pmr::unordered_map<qint32, Tab> tabs{&memory};
    QHash<qint32, qint32> selectedPosition; // window id → position of its selected tab
    std::vector<qint32> closedWindows;
    std::optional<qint32> activeWindow;

    Tab& tab(qint32 id) { return tabs.try_emplace(id, &memory).first->second; }

    bool open(const Tab& tab) const {
        return !tab.closed &&
               !(tab.window && std::binary_search(closedWindows.cbegin(), closedWindows.cend(), *tab.window));
    }
};

// An updateTabNavigation command: a pickle (its payload size, then the fields) giving a tab's
// navigation at an index.
void applyNavigation(Session& session, Reader& payload, qsizetype ordinal) {
    const std::optional<qint32> pickled = payload.int32();
    const std::optional<qint32> tab = payload.int32();
    const std::optional<qint32> index = payload.int32();
    const std::optional<Span> url = payload.string(1);
    const std::optional<Span> title = payload.string(2);
    if (pickled && tab && index && url && title && *index >= 0) {
        session.tab(*tab).navigations.insert_or_assign(*index, Navigation{*url, *title, ordinal});
    }
}

// A command whose payload is up to three integers; one that does not parse, or that this reader does
// not use, changes nothing.
void applyCommand(Session& session, quint8 id, Reader& payload) {
    const std::optional<qint32> first = payload.int32();
    const std::optional<qint32> second = payload.int32();
    const std::optional<qint32> third = payload.int32();
    if (!first) {
        return;
    }
    switch (id) {
    case setTabWindow:
        if (second) {
            session.tab(*second).window = *first;
        }
        break;
    case setTabIndexInWindow:
        if (second) {
            session.tab(*first).position = *second;
        }
        break;
    case navigationPathPrunedFromBack:
        if (second) {
            auto& navigations = session.tab(*first).navigations;
            navigations.erase(navigations.lower_bound(*second), navigations.end());
        }
        break;
    case navigationPathPrunedFromFront:
        if (second && *second > 0) {
            session.tab(*first).prune(0, *second);
        }
        break;
    case navigationPathPruned:
        if (second && third && *second >= 0 && *third > 0) {
            session.tab(*first).prune(*second, *third);
        }
        break;
    case setSelectedNavigationIndex:
        if (second) {
            session.tab(*first).selected = *second;
        }
        break;
    case setSelectedTabInIndex:
        if (second) {
            session.selectedPosition.insert(*first, *second);
        }
        break;
    case tabClosed:
        session.tab(*first).closed = true;
        break;
    case windowClosed:
        session.closedWindows.push_back(*first);
        break;
    case setActiveWindow:
        session.activeWindow = *first;
        break;
    default:
        break;
    }
}

// Replays the commands that can be read, in one pass. A file cut off while the browser appended to it
// keeps the commands before the cut; a command whose payload does not parse is skipped.
void replay(const QByteArray& file, Session& session) {
    qsizetype offset = 8;
    qsizetype ordinal = 0;
    while (file.size() - offset >= 2) {
        const quint16 size = quint16(quint8(file[offset]) | (quint8(file[offset + 1]) << 8));
        offset += 2;
        if (size == 0 || size > file.size() - offset) {
            break;
        }
        const auto id = quint8(file[offset]);
        Reader payload(file, offset + 1, size - 1);
        offset += size;
        ++ordinal;
        if (id == updateTabNavigation) {
            applyNavigation(session, payload, ordinal);
        } else {
            applyCommand(session, id, payload);
        }
    }
    std::sort(session.closedWindows.begin(), session.closedWindows.end());
}

// An open tab with a page, as the reader weighs it.
struct Candidate {
    const Tab* tab = nullptr;
    const Navigation* navigation = nullptr;
    bool front = false; // the selected tab of its window (a tab in no window is its own)
    bool inActiveWindow = false;
};

// Every open tab with a page; each window's selected tab (by its place among the window's tabs, as
// the browser restores it) marked as the window's front tab.
QList<Candidate> candidates(const Session& session) {
    QList<Candidate> all;
    QHash<qint32, QList<qsizetype>> windows; // window id → its tabs in all
    for (const auto& [id, tab] : session.tabs) {
        const Navigation* current = tab.current();
        if (!current || !session.open(tab)) {
            continue;
        }
        const bool active = tab.window && tab.window == session.activeWindow;
        all.append(Candidate{&tab, current, !tab.window, active});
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
            std::nth_element(tabs.begin(), place, tabs.end(), [&all](qsizetype a, qsizetype b) {
                const Candidate& left = all[a];
                const Candidate& right = all[b];
                return std::pair(left.tab->position, left.navigation->written) <
                       std::pair(right.tab->position, right.navigation->written);
            });
            all[*place].front = true;
        } else {
            // No selection written: the tab navigated last.
            const auto newest =
                std::max_element(tabs.cbegin(), tabs.cend(), [&all](qsizetype a, qsizetype b) {
                    return all[a].navigation->written < all[b].navigation->written;
                });
            all[*newest].front = true;
        }
    }
    return all;
}

// The tab the session marks as the one in front: the active window's selected tab, else the front
// tab navigated last.
const Candidate* markedFront(const QList<Candidate>& all) {
    const Candidate* newest = nullptr;
    for (const Candidate& candidate : all) {
        if (!candidate.front) {
            continue;
        }
        if (candidate.inActiveWindow) {
            return &candidate;
        }
        if (!newest || candidate.navigation->written > newest->navigation->written) {
            newest = &candidate;
        }
    }
    return newest;
}

BrowserTab tabOf(const QByteArray& file, const Candidate& candidate) {
    return BrowserTab{utf8(file, candidate.navigation->url), utf16(file, candidate.navigation->title),
                      QString()};
}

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

// The tab of one session file, and whether the window's title vouches for it.
struct Answer {
    BrowserTab tab;
    bool byTitle = false;
};

Answer answer(const QByteArray& file, const QString& windowTitle) {
    if (file.size() < 8 || !file.startsWith("SNSS")) {
        return {BrowserTab::failure(u"the browser's session file could not be read"_s)};
    }
    const qint32 version = Reader(file, 4, 4).int32().value_or(0);
    if (encryptedVersion(version)) {
        return {BrowserTab::failure(u"the browser's session file is encrypted"_s)};
    }
    if (!readableVersion(version)) {
        return {BrowserTab::failure(u"the browser's session file has an unknown version"_s)};
    }
    Session session;
    replay(file, session);
    const QList<Candidate> all = candidates(session);
    const Candidate* marked = markedFront(all);
    if (!marked) {
        return {BrowserTab::failure(u"the browser's session file holds no open tab"_s)};
    }
    if (windowTitle.isEmpty()) {
        return {tabOf(file, *marked)};
    }
    // Of the tabs whose page the window shows, the longest title ("Docs - Notes" over "Docs"), then a
    // window's front tab, then one of the active window, then the one written last.
    const Candidate* best = nullptr;
    qsizetype bestTitle = -1;
    for (const Candidate& candidate : all) {
        // The address counts only for a page without a title.
        const QString title = utf16(file, candidate.navigation->title);
        const Span address = candidate.navigation->url;
        if (title.isEmpty() &&
            !mayShowAddress(windowTitle, QByteArrayView(file.constData() + address.offset, address.size))) {
            continue;
        }
        if (!browserwindowtitle::shows(windowTitle, title,
                                       title.isEmpty() ? utf8(file, address) : QString())) {
            continue;
        }
        const auto rank = [](const Candidate& c, qsizetype titleSize) {
            return std::tuple(titleSize, c.front, c.inActiveWindow, c.navigation->written);
        };
        if (!best || rank(candidate, title.size()) > rank(*best, bestTitle)) {
            best = &candidate;
            bestTitle = title.size();
        }
    }
    if (best) {
        return {tabOf(file, *best), true};
    }
    // A browser that stores no page titles (Chromium 156 and later): the tab the session marks. A
    // title that does not match says the browser has not written the page in front yet.
    if (marked->navigation->title.size == 0) {
        return {tabOf(file, *marked)};
    }
    return {BrowserTab::failure(u"the browser has not saved that tab yet"_s)};
}

} // namespace

ChromiumSessionFile::ChromiumSessionFile(QStringList browserFolders, std::unique_ptr<BrowserTabSource> live)
    : m_folders(std::move(browserFolders))
    , m_live(std::move(live)) {}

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

BrowserTab ChromiumSessionFile::tabFromSession(const QByteArray& file, const QString& windowTitle) {
    return answer(file, windowTitle).tab;
}

BrowserTab ChromiumSessionFile::readActiveTab(const QStringList& browserFolders, const QString& windowTitle) {
    const QStringList files = sessionFiles(browserFolders);
    if (files.isEmpty()) {
        return BrowserTab::failure(u"no session file of a Chromium-family browser found"_s);
    }
    // A tab whose title the window shows, from any file; else the tab marked in front in the newest
    // file that stores no titles; else the newest file's reason.
    std::optional<BrowserTab> marked;
    QString problem;
    for (const QString& path : files) {
        Answer found;
        try {
            found = answer(PrivateFile::read(path, maxFileBytes), windowTitle);
        } catch (const PrivateFileError& error) {
            found.tab = BrowserTab::failure(u"the browser's session file could not be read ("_s +
                                            error.detail() + u')');
        }
        if (found.tab.found() && (found.byTitle || windowTitle.isEmpty())) {
            return found.tab;
        }
        if (found.tab.found() && !marked) {
            marked = found.tab;
        }
        if (problem.isEmpty() && !found.tab.found()) {
            problem = found.tab.problem;
        }
        if (windowTitle.isEmpty()) {
            break; // the newest file is the browser used last
        }
    }
    return marked ? *marked : BrowserTab::failure(problem);
}

QCoro::Task<BrowserTab> ChromiumSessionFile::activeTab(QString windowTitle) {
    if (m_live) {
        BrowserTab live = co_await m_live->activeTab(windowTitle);
        if (live.found()) {
            co_return live;
        }
    }
    std::function<BrowserTab()> read = [folders = m_folders, windowTitle] {
        return readActiveTab(folders, windowTitle);
    };
    const BrowserTab tab = co_await WorkerRead::tab(std::move(read));
    co_return tab;
}
