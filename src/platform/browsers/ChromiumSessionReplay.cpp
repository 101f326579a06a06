#include "platform/browsers/ChromiumSessionReplay.h"

#include <algorithm>
#include <array>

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

// The show states of a window's bounds command (the browser's numbering; 0 default, 1 normal and 4
// inactive are shown normally).
constexpr qint32 showMinimized = 2;
constexpr qint32 showMaximized = 3;
constexpr qint32 showFullscreen = 5;

SessionWindowPlace::Shown shownOf(qint32 showState) {
    switch (showState) {
    case showMinimized:
        return SessionWindowPlace::Shown::minimized;
    case showMaximized:
        return SessionWindowPlace::Shown::maximized;
    case showFullscreen:
        return SessionWindowPlace::Shown::fullscreen;
    default:
        return SessionWindowPlace::Shown::normal;
    }
}
} // namespace

bool ChromiumSessionReplay::open(const ChromiumTabHistory& tab) const {
    return !tab.closed &&
           !(tab.window && std::binary_search(closedWindows.cbegin(), closedWindows.cend(), *tab.window));
}

// An updateTabNavigation command: a pickle (its payload size, then the fields) giving a tab's
// navigation at an index.
void ChromiumSessionReplay::applyNavigation(PickleReader& payload, qsizetype ordinal) {
    const std::optional<qint32> pickled = payload.int32();
    const std::optional<qint32> tabId = payload.int32();
    const std::optional<qint32> index = payload.int32();
    const std::optional<PickleReader::Span> url = payload.string(1);
    const std::optional<PickleReader::Span> title = payload.string(2);
    if (pickled && tabId && index && url && title && *index >= 0 &&
        *index < ChromiumTabHistory::maxNavigations) {
        tab(*tabId).set(*index, ChromiumTabHistory::Navigation{*url, *title, ordinal});
    }
}

// A window's bounds: its id, x, y, width and height, then its show state (or, in the older command, a
// byte that says whether it is maximized). Bounds no screen holds leave the window as it was.
void ChromiumSessionReplay::applyBounds(quint8 id, PickleReader& payload) {
    std::array<std::optional<qint32>, 6> values;
    for (std::optional<qint32>& value : values) {
        value = payload.int32();
    }
    if (!std::all_of(values.cbegin(), values.cend(), [](const auto& value) { return value.has_value(); })) {
        return;
    }
    const std::optional<QRect> bounds =
        SessionWindowPlace::screenBounds(*values[1], *values[2], *values[3], *values[4]);
    if (!bounds) {
        return;
    }
    SessionWindowPlace& window = windows[*values[0]];
    window.bounds = bounds;
    if (id == setWindowBounds3) {
        window.shown = shownOf(*values[5]);
    } else {
        window.shown = (*values[5] & 0xff) != 0 ? SessionWindowPlace::Shown::maximized
                                                : SessionWindowPlace::Shown::normal;
    }
}

// A command whose payload is up to three integers; one that does not parse, or that this reader does
// not use, changes nothing.
void ChromiumSessionReplay::applyCommand(quint8 id, PickleReader& payload) {
    const std::optional<qint32> first = payload.int32();
    const std::optional<qint32> second = payload.int32();
    const std::optional<qint32> third = payload.int32();
    if (!first) {
        return;
    }
    switch (id) {
    case setTabWindow:
        if (second) {
            tab(*second).window = *first;
        }
        break;
    case setTabIndexInWindow:
        if (second) {
            tab(*first).position = *second;
        }
        break;
    case navigationPathPrunedFromBack:
        if (second) {
            tab(*first).pruneFromBack(*second);
        }
        break;
    case navigationPathPrunedFromFront:
        if (second && *second > 0) {
            tab(*first).prune(0, *second);
        }
        break;
    case navigationPathPruned:
        if (second && third && *second >= 0 && *third > 0) {
            tab(*first).prune(*second, *third);
        }
        break;
    case setSelectedNavigationIndex:
        if (second) {
            tab(*first).selected = *second;
        }
        break;
    case setSelectedTabInIndex:
        if (second) {
            selectedPosition.insert(*first, *second);
        }
        break;
    case tabClosed:
        tab(*first).closed = true;
        break;
    case windowClosed:
        closedWindows.push_back(*first);
        break;
    case setActiveWindow:
        activeWindow = *first;
        break;
    default:
        break;
    }
}

void ChromiumSessionReplay::replay(const QByteArray& file) {
    qsizetype offset = 8;
    qsizetype ordinal = 0;
    while (file.size() - offset >= 2) {
        const quint16 size = quint16(quint8(file[offset]) | (quint8(file[offset + 1]) << 8));
        offset += 2;
        if (size == 0 || size > file.size() - offset) {
            break;
        }
        const auto id = quint8(file[offset]);
        PickleReader payload(file, offset + 1, size - 1);
        offset += size;
        ++ordinal;
        if (id == updateTabNavigation) {
            applyNavigation(payload, ordinal);
        } else if (id == setWindowBounds3 || id == setWindowBounds2) {
            applyBounds(id, payload);
        } else {
            applyCommand(id, payload);
        }
    }
    std::sort(closedWindows.begin(), closedWindows.end());
}
