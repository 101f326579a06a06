#include "support/ChromiumSessionBytes.h"

namespace chromiumsession {
namespace {
// The browser's command ids.
constexpr quint8 setTabWindow = 0;
constexpr quint8 setTabIndexInWindow = 2;
constexpr quint8 navigationPathPrunedFromFront = 11;
constexpr quint8 setWindowBounds3 = 14;
constexpr quint8 navigationPathPruned = 24;
constexpr quint8 updateTabNavigation = 6;
constexpr quint8 setSelectedNavigationIndex = 7;
constexpr quint8 setSelectedTabInIndex = 8;
constexpr quint8 tabClosedId = 16;
constexpr quint8 windowClosedId = 17;
constexpr quint8 setActiveWindow = 20;

void int32(QByteArray& out, qint32 value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((quint32(value) >> shift) & 0xff));
    }
}

void pad(QByteArray& out) {
    while (out.size() % 4 != 0) {
        out.append('\0');
    }
}

// A tab closing or a window closing: the id, then a 64-bit time, padded as the browser's struct is.
QByteArray closed(quint8 id, qint32 what) {
    return command(id, ints({what, 0, 0, 0}));
}
} // namespace

QByteArray header(qint32 version) {
    QByteArray out("SNSS");
    int32(out, version);
    return out;
}

QByteArray command(quint8 id, const QByteArray& payload) {
    const quint16 size = quint16(payload.size() + 1);
    QByteArray out;
    out.append(char(size & 0xff)).append(char(size >> 8)).append(char(id)).append(payload);
    return out;
}

QByteArray ints(std::initializer_list<qint32> values) {
    QByteArray out;
    for (const qint32 value : values) {
        int32(out, value);
    }
    return out;
}

QByteArray navigation(qint32 tab, qint32 index, const QByteArray& url, const QString& title) {
    QByteArray fields = ints({tab, index});
    int32(fields, qint32(url.size()));
    fields.append(url);
    pad(fields);
    int32(fields, qint32(title.size()));
    for (const QChar c : title) {
        fields.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    }
    pad(fields);
    fields.append(ints({0, 1, 0})); // page state (empty), transition, type mask
    QByteArray pickle;
    int32(pickle, qint32(fields.size()));
    return command(updateTabNavigation, pickle + fields);
}

QByteArray tabWindow(qint32 window, qint32 tab, qint32 position) {
    return command(setTabWindow, ints({window, tab})) + command(setTabIndexInWindow, ints({tab, position}));
}

QByteArray selectedNavigation(qint32 tab, qint32 index) {
    return command(setSelectedNavigationIndex, ints({tab, index}));
}

QByteArray selectedTab(qint32 window, qint32 position) {
    return command(setSelectedTabInIndex, ints({window, position}));
}

QByteArray activeWindow(qint32 window) {
    return command(setActiveWindow, ints({window}));
}

QByteArray windowBounds(qint32 window, int x, int y, int width, int height, qint32 showState) {
    return command(setWindowBounds3, ints({window, x, y, width, height, showState}));
}

QByteArray prunedFromFront(qint32 tab, qint32 count) {
    return command(navigationPathPrunedFromFront, ints({tab, count}));
}

QByteArray pruned(qint32 tab, qint32 index, qint32 count) {
    return command(navigationPathPruned, ints({tab, index, count}));
}

QByteArray windowClosed(qint32 window) {
    return closed(windowClosedId, window);
}

QByteArray tabClosed(qint32 tab) {
    return closed(tabClosedId, tab);
}

QByteArray longSession(qsizetype bytes, const QByteArray& frontUrl) {
    // Each kind of record is built once and copied with its numbers put in place, so that a file of
    // a million commands takes no allocation per command (which the sanitizer build makes slow).
    const auto put = [](char* at, qint32 value) {
        for (int shift = 0; shift < 32; shift += 8) {
            *at++ = char((quint32(value) >> shift) & 0xff);
        }
    };
    QByteArray out = header();
    out.reserve(bytes + 1024);
    const QByteArray closing = windowClosed(0); // the window id after the size and the command id
    qint32 window = 1;
    while (out.size() < bytes / 2) {
        out.append(closing);
        put(out.data() + out.size() - closing.size() + 3, window++);
    }
    // A tab joining the background window (its id at 7 and 14, its position at 18) and its page (the
    // tab id at 29, after the command's size and id and the pickle's size); addresses of seven digits.
    const qint32 background = window++;
    constexpr qint32 firstTab = 1'000'000'000;
    const QByteArray record = tabWindow(background, firstTab, 0) +
                              navigation(firstTab, 0, "https://tab.example/0000000", QString());
    const qsizetype digits = record.indexOf("0000000");
    qint32 tab = firstTab;
    for (qint32 position = 0; out.size() < bytes; ++position, ++tab) {
        out.append(record);
        char* at = out.data() + out.size() - record.size();
        for (const qsizetype offset : {7, 14, 29}) {
            put(at + offset, tab);
        }
        put(at + 18, position);
        for (qint32 rest = position, place = 6; place >= 0; --place, rest /= 10) {
            at[digits + place] = char('0' + rest % 10);
        }
    }
    const qint32 front = window;
    out += tabWindow(front, tab, 0) + tabWindow(front, tab + 1, 1) + activeWindow(front) +
           navigation(tab, 0, "https://background.example/", QStringLiteral("Background")) +
           navigation(tab + 1, 0, frontUrl, QStringLiteral("Front page")) + selectedNavigation(tab + 1, 0) +
           selectedTab(front, 1);
    return out;
}

QByteArray pruneSession(qsizetype bytes, qint32* cycles) {
    constexpr qint32 tab = 7;
    QByteArray out = header() + tabWindow(1, tab, 0) + selectedTab(1, 0) + activeWindow(1) +
                     windowBounds(1, 0, 0, 800, 600);
    out.reserve(bytes + 1024);
    qint32 page = 0;
    for (; page < 50; ++page) {
        out += navigation(tab, page, "https://p.example/" + QByteArray::number(page), QString());
    }
    const qsizetype junkEnd = out.size() + bytes / 2;
    qint32 last = 49;
    while (out.size() < junkEnd) {
        out += navigation(tab, ++last, "j", QString());
    }
    // Each prune takes one navigation past the history away, and the browser writes the last again.
    const QByteArray prune = pruned(tab, 60, 1) + navigation(tab, last, "j", QString());
    const qsizetype end = out.size() + bytes / 2;
    *cycles = 0;
    for (int count = 0; out.size() < end; ++count) {
        out += prune;
        if (count % 64 == 63) {
            out += prunedFromFront(tab, 1) +
                   navigation(tab, 49, "https://p.example/" + QByteArray::number(page++), QString());
            ++*cycles;
        }
    }
    return out;
}

} // namespace chromiumsession
