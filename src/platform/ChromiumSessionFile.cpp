#include "platform/ChromiumSessionFile.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/BrowserWindowTitle.h"
#include "platform/FileStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
    setWindowBounds2 = 10,              // window id, x, y, width, height, maximized (a byte)
    navigationPathPrunedFromFront = 11, // tab id, count removed
    setWindowBounds3 = 14,              // window id, x, y, width, height, show state
    tabClosed = 16,                     // tab id, time
    windowClosed = 17,                  // window id, time
    setActiveWindow = 20,               // window id
    navigationPathPruned = 24,          // tab id, first index removed, count removed
};

// A tab's history holds at most this many entries; the browser writes no navigation index past it.
constexpr qint32 maxNavigations = 50;

// The show states of a window's bounds command (the browser's numbering).
enum ShowState : qint32 {
    showDefault = 0,
    showNormal = 1,
    showMinimized = 2,
    showMaximized = 3,
    showInactive = 4,
    showFullscreen = 5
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
    // By navigation index, at most maxNavigations; an entry never written has written 0.
    std::pmr::vector<Navigation> navigations;
    bool closed = false;

    void set(qint32 index, const Navigation& navigation) {
        if (index >= qsizetype(navigations.size())) {
            navigations.resize(size_t(index) + 1);
        }
        navigations[size_t(index)] = navigation;
    }

    // The selected navigation, else the one above it (as the browser restores it), else the last;
    // with none selected, the one written last.
    const Navigation* current() const {
        const Navigation* last = nullptr;
        const Navigation* newest = nullptr;
        for (size_t index = 0; index < navigations.size(); ++index) {
            const Navigation& navigation = navigations[index];
            if (navigation.written == 0) {
                continue;
            }
            if (selected && qint64(index) >= *selected) {
                return &navigation;
            }
            last = &navigation;
            if (!newest || navigation.written > newest->written) {
                newest = &navigation;
            }
        }
        return selected ? last : newest;
    }

    // Those from kept on were dropped.
    void pruneFromBack(qint32 kept) {
        if (kept >= 0 && kept < qsizetype(navigations.size())) {
            navigations.resize(size_t(kept));
        }
    }

    // count navigations from index on were dropped; those after them move down. Costs what it erases
    // and the few above it: a tab holds at most maxNavigations.
    void prune(qint64 index, qint64 count) {
        if (selected && *selected >= index) {
            selected = qint32(*selected < index + count ? index - 1 : *selected - count);
        }
        const qint64 size = qint64(navigations.size());
        if (index >= size) {
            return;
        }
        navigations.erase(navigations.begin() + index, navigations.begin() + std::min(index + count, size));
    }
};

// A window's place as the browser last wrote it.
struct Window {
    std::optional<QRect> bounds;
    qint32 showState = showDefault;
};

// What the commands leave: the tabs (in memory taken in large blocks and given back at once, not
// tab by tab), the windows' selections, the closed windows (sorted once replayed).
struct Session {
    std::pmr::monotonic_buffer_resource memory;
    std::pmr::unordered_map<qint32, Tab> tabs{&memory};
    QHash<qint32, qint32> selectedPosition; // window id → position of its selected tab
    std::vector<qint32> closedWindows;
    std::optional<qint32> activeWindow;
    QHash<qint32, Window> windows;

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
    if (pickled && tab && index && url && title && *index >= 0 && *index < maxNavigations) {
        session.tab(*tab).set(*index, Navigation{*url, *title, ordinal});
    }
}

// A window's bounds: its id, x, y, width and height, then its show state (or, in the older command, a
// byte that says whether it is maximized).
void applyBounds(Session& session, quint8 id, Reader& payload) {
    std::array<std::optional<qint32>, 6> values;
    for (std::optional<qint32>& value : values) {
        value = payload.int32();
    }
    if (!std::all_of(values.cbegin(), values.cend(), [](const auto& value) { return value.has_value(); })) {
        return;
    }
    Window& window = session.windows[*values[0]];
    window.bounds = QRect(*values[1], *values[2], *values[3], *values[4]);
    if (id == setWindowBounds3) {
        window.showState = *values[5];
    } else {
        window.showState = (*values[5] & 0xff) != 0 ? showMaximized : showNormal;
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
            session.tab(*first).pruneFromBack(*second);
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
        } else if (id == setWindowBounds3 || id == setWindowBounds2) {
            applyBounds(session, id, payload);
        } else {
            applyCommand(session, id, payload);
        }
    }
    std::sort(session.closedWindows.begin(), session.closedWindows.end());
}

// An open tab with a page, as the reader weighs it.
struct Candidate {
    std::optional<qint32> window;
    Navigation navigation;
    bool front = false; // the selected tab of its window (a tab in no window is its own)
    bool inActiveWindow = false;
};

// Every open tab with a page; each window's selected tab (by its place among the window's tabs, as
// the browser restores it) marked as the window's front tab.
QList<Candidate> candidates(const Session& session) {
    QList<Candidate> all;
    QList<qint32> positions;                 // of the tabs in all
    QHash<qint32, QList<qsizetype>> windows; // window id → its tabs in all
    for (const auto& [id, tab] : session.tabs) {
        const Navigation* current = tab.current();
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

// What a look-up needs of one session file, kept while the file is unchanged: its bytes (addresses
// and titles are decoded from them per look-up), its open tabs with a page, the places of its open
// windows and the window it marks active.
struct SessionDigest {
    QByteArray file;
    QDateTime modified;
    QString problem; // why it gives no tab; empty when it may
    QList<Candidate> candidates;
    QHash<qint32, Window> windows; // the open windows that hold a candidate
    std::optional<qint32> activeWindow;
    bool newestOfProfile = true; // older files of a profile are earlier runs of the browser
};

SessionDigest digest(const QByteArray& file, const QDateTime& modified) {
    SessionDigest digest;
    digest.file = file;
    digest.modified = modified;
    if (file.size() < 8 || !file.startsWith("SNSS")) {
        digest.problem = u"the browser's session file could not be read"_s;
        return digest;
    }
    const qint32 version = Reader(file, 4, 4).int32().value_or(0);
    if (encryptedVersion(version)) {
        digest.problem = u"the browser's session file is encrypted"_s;
        return digest;
    }
    if (!readableVersion(version)) {
        digest.problem = u"the browser's session file has an unknown version"_s;
        return digest;
    }
    Session session;
    replay(file, session);
    digest.candidates = candidates(session);
    if (digest.candidates.isEmpty()) {
        digest.problem = u"the browser's session file holds no open tab"_s;
    }
    digest.activeWindow = session.activeWindow;
    for (const Candidate& candidate : std::as_const(digest.candidates)) {
        if (candidate.window && !digest.windows.contains(*candidate.window)) {
            digest.windows.insert(*candidate.window, session.windows.value(*candidate.window));
        }
    }
    return digest;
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
        if (!newest || candidate.navigation.written > newest->navigation.written) {
            newest = &candidate;
        }
    }
    return newest;
}

BrowserTab tabOf(const QByteArray& file, const Candidate& candidate) {
    return BrowserTab{utf8(file, candidate.navigation.url), utf16(file, candidate.navigation.title),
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

// How far, in pixels, a window's bounds may lie from where the X server puts it.
constexpr int placeSlack = 2;

// The scales of a screen at which the browser's bounds (device-independent pixels) may be taken.
constexpr std::array<double, 7> scales = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// Whether bounds the browser wrote describe the X window: the client window itself, the frame the
// window manager puts around it (the manager may place the frame where the client asked to be), or
// the visible window within the shadows the browser draws around it; on a screen of one scale.
bool boundsFit(const QRect& bounds, const WindowGeometry& geometry) {
    const std::array<QRect, 3> places = {geometry.client, geometry.client.marginsAdded(geometry.frame),
                                         geometry.client.marginsRemoved(geometry.clientShadow)};
    return std::any_of(scales.cbegin(), scales.cend(), [&](double scale) {
        const auto near = [&](int value, auto part) {
            return std::any_of(places.cbegin(), places.cend(), [&](const QRect& place) {
                return std::abs(part(place) - value * scale) <= placeSlack * scale;
            });
        };
        return near(bounds.x(), [](const QRect& r) { return r.x(); }) &&
               near(bounds.y(), [](const QRect& r) { return r.y(); }) &&
               near(bounds.width(), [](const QRect& r) { return r.width(); }) &&
               near(bounds.height(), [](const QRect& r) { return r.height(); });
    });
}

// Whether the file's window may be the X window: a maximized or full-screen window by that state (its
// bounds are where it goes back to), any other by its bounds.
bool fits(const Window& window, const WindowGeometry& geometry) {
    switch (window.showState) {
    case showMaximized:
        return geometry.maximized && !geometry.fullscreen;
    case showFullscreen:
        return geometry.fullscreen;
    case showMinimized:
        return false;
    default:
        return window.bounds && !geometry.maximized && !geometry.fullscreen &&
               boundsFit(*window.bounds, geometry);
    }
}

// Which of the file's windows is the one in front: those whose place fits the X window, and the one
// chosen among them. Where several fit, the window the file marks active, but only when the file was
// written after the window came to the front (the browser writes a switch some seconds late).
struct FrontChoice {
    QList<qint32> fitting;
    std::optional<qint32> chosen;
};

FrontChoice frontChoice(const SessionDigest& digest, const BrowserWindow& window) {
    FrontChoice choice;
    for (auto it = digest.windows.cbegin(); it != digest.windows.cend(); ++it) {
        if (fits(it.value(), *window.geometry)) {
            choice.fitting.append(it.key());
        }
    }
    std::sort(choice.fitting.begin(), choice.fitting.end());
    const bool markWritten =
        !window.frontSince.isValid() || !digest.modified.isValid() || digest.modified >= window.frontSince;
    if (choice.fitting.size() == 1) {
        choice.chosen = choice.fitting.front();
    } else if (choice.fitting.size() > 1 && digest.activeWindow &&
               choice.fitting.contains(*digest.activeWindow) && markWritten) {
        choice.chosen = digest.activeWindow;
    }
    return choice;
}

// Of the tabs whose page the window shows, the longest title ("Docs - Notes" over "Docs"), then a
// window's front tab, then one of the active window, then the one written last; none when no page
// fits the title.
template <typename Filter>
const Candidate* byTitle(const SessionDigest& digest, const QString& windowTitle, Filter allowed) {
    const Candidate* best = nullptr;
    qsizetype bestTitle = -1;
    for (const Candidate& candidate : digest.candidates) {
        if (!allowed(candidate)) {
            continue;
        }
        // The address counts only for a page without a title.
        const QString title = utf16(digest.file, candidate.navigation.title);
        const Span address = candidate.navigation.url;
        if (title.isEmpty() &&
            !mayShowAddress(windowTitle,
                            QByteArrayView(digest.file.constData() + address.offset, address.size))) {
            continue;
        }
        if (!browserwindowtitle::shows(windowTitle, title,
                                       title.isEmpty() ? utf8(digest.file, address) : QString())) {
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

Answer answer(const SessionDigest& digest, const BrowserWindow& window) {
    if (!digest.problem.isEmpty()) {
        return {BrowserTab::failure(digest.problem)};
    }
    std::optional<FrontChoice> choice;
    const Candidate* marked = nullptr;
    if (window.geometry) {
        choice = frontChoice(digest, window);
        for (const Candidate& candidate : digest.candidates) {
            if (candidate.front && choice->chosen && candidate.window == choice->chosen) {
                marked = &candidate;
            }
        }
    } else {
        marked = markedFront(digest.candidates);
    }
    const bool placed = choice && !choice->fitting.isEmpty();
    if (!window.title.isEmpty()) {
        const Candidate* best = byTitle(digest, window.title, [&choice](const Candidate& candidate) {
            return !choice || (candidate.window && choice->fitting.contains(*candidate.window));
        });
        if (best) {
            return {tabOf(digest.file, *best), true, placed};
        }
    }
    // A browser that stores no page titles (Chromium 156 and later): the tab the session marks. A
    // title that does not match says the browser has not written the page in front yet.
    if (marked && (window.title.isEmpty() || marked->navigation.title.size == 0)) {
        return {tabOf(digest.file, *marked), false, placed};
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
    QList<SessionDigest> files;
    QString problem; // when there are none
};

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

BrowserTab ChromiumSessionFile::tabFromSession(const QByteArray& file, const BrowserWindow& window,
                                               const QDateTime& modified) {
    return answer(digest(file, modified), window).tab;
}

std::shared_ptr<const ChromiumSessionFile::Sessions>
ChromiumSessionFile::readSessions(const QStringList& browserFolders) {
    auto sessions = std::make_shared<Sessions>();
    const QStringList paths = sessionFiles(browserFolders);
    if (paths.isEmpty()) {
        sessions->problem = u"no session file of a Chromium-family browser found"_s;
        return sessions;
    }
    // Stamped before they are read: a file rewritten meanwhile is read again next time.
    sessions->stamps = FileStamp::ofEach(paths);
    QStringList profiles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SessionDigest file;
        try {
            file = digest(PrivateFile::read(paths[i], maxFileBytes), sessions->stamps[i].modified);
        } catch (const PrivateFileError& error) {
            file.problem = u"the browser's session file could not be read ("_s + error.detail() + u')';
        }
        const QString profile = profileOf(paths[i]);
        file.newestOfProfile = !profiles.contains(profile);
        profiles.append(profile);
        sessions->files.append(std::move(file));
    }
    return sessions;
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
    for (const SessionDigest& file : sessions.files) {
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
    return choose(*readSessions(browserFolders), window);
}

QCoro::Task<BrowserTab> ChromiumSessionFile::activeTab(BrowserWindow window) {
    if (m_live) {
        BrowserTab live = co_await m_live->activeTab(window);
        if (live.found()) {
            co_return live;
        }
    }
    // One read at a time, and none while the files are as the last read found them: the files'
    // digest answers every window's question.
    const QStringList folders = m_folders;
    Reads::Unchanged unchanged = [folders](const FileStamps& last) {
        return FileStamp::ofEach(sessionFiles(folders)) == last;
    };
    std::function<Reads::Read()> read = [folders] {
        std::shared_ptr<const Sessions> sessions = readSessions(folders);
        return Reads::Read{sessions->stamps, sessions};
    };
    const std::shared_ptr<const Sessions> sessions =
        co_await m_reads.answer(QString(), std::move(unchanged), std::move(read));
    co_return choose(*sessions, window);
}

int ChromiumSessionFile::readsStarted() const {
    return m_reads.reads();
}
