#include "platform/browsers/FirefoxSession.h"

#include "core/DecodingError.h"
#include "core/JsonByteReader.h"
#include "platform/browsers/BrowserWindowTitle.h"
#include "platform/browsers/FrontWindowChoice.h"

#include <climits>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// A value of the session as QJsonValue::toInt(1) takes it: a whole number within int's range, else 1.
int wholeOrOne(const std::optional<double>& number) {
    if (!number || !(*number >= double(INT_MIN) && *number <= double(INT_MAX)) ||
        *number != std::trunc(*number)) {
        return 1;
    }
    return int(*number);
}

int oneBasedIndex(const std::optional<double>& number, qsizetype count) {
    // Firefox counts from 1; a missing or odd index means the first.
    const int index = wholeOrOne(number);
    return index >= 1 && index <= count ? index - 1 : 0;
}

// The next value when it is a number; anything else is skipped and gives none.
std::optional<double> numberOrNone(JsonByteReader& reader, const JsonPlace& place) {
    if (reader.peekKind() != JsonByteReader::Kind::number) {
        reader.skipValue();
        return std::nullopt;
    }
    return reader.requiredNumber(place);
}

// The next value when it is a string; anything else is skipped and gives an empty text.
QString stringOrEmpty(JsonByteReader& reader, const JsonPlace& place) {
    if (reader.peekKind() != JsonByteReader::Kind::string) {
        reader.skipValue();
        return QString();
    }
    return reader.requiredString(place);
}

// Where the elements of an array begin (none when the value is not an array), the array skipped.
std::vector<qsizetype> elementOffsets(JsonByteReader& reader, const JsonPlace& place) {
    std::vector<qsizetype> offsets;
    if (reader.peekKind() != JsonByteReader::Kind::array) {
        reader.skipValue();
        return offsets;
    }
    reader.readArray(place, [&](qsizetype) {
        offsets.push_back(reader.offset());
        reader.skipValue();
    });
    return offsets;
}

// Reads the object at the reader's place with handler(key), or skips a value of another kind (which
// the session's reader took as an empty object). A key given twice counts with its last value.
template <typename Handler>
void readObjectOrSkip(JsonByteReader& reader, const JsonPlace& place, Handler&& handler) {
    if (reader.peekKind() != JsonByteReader::Kind::object) {
        reader.skipValue();
        return;
    }
    reader.readObject(place, handler);
}

// A whole number within int's range, else none.
std::optional<qint32> whole(const std::optional<double>& number) {
    if (!number || !(*number >= double(INT_MIN) && *number <= double(INT_MAX)) ||
        *number != std::trunc(*number)) {
        return std::nullopt;
    }
    return qint32(*number);
}

// What the pass over the session finds of a window: where its tabs begin, which one is selected and
// where the window stands.
struct WindowPlaces {
    std::vector<qsizetype> tabs;
    std::optional<double> selected;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    QString sizemode;

    void readMember(JsonByteReader& reader, const JsonPlace& place, const QByteArray& member) {
        if (member == "tabs") {
            tabs = elementOffsets(reader, place);
        } else if (member == "selected") {
            selected = numberOrNone(reader, place);
        } else if (member == "screenX") {
            x = numberOrNone(reader, place);
        } else if (member == "screenY") {
            y = numberOrNone(reader, place);
        } else if (member == "width") {
            width = numberOrNone(reader, place);
        } else if (member == "height") {
            height = numberOrNone(reader, place);
        } else if (member == "sizemode") {
            sizemode = stringOrEmpty(reader, place);
        } else {
            reader.skipValue();
        }
    }

    SessionWindowPlace place() const {
        SessionWindowPlace place;
        const std::optional<qint32> left = whole(x);
        const std::optional<qint32> top = whole(y);
        const std::optional<qint32> across = whole(width);
        const std::optional<qint32> down = whole(height);
        if (left && top && across && down) {
            place.bounds = SessionWindowPlace::screenBounds(*left, *top, *across, *down);
        }
        if (sizemode == u"maximized"_s) {
            place.shown = SessionWindowPlace::Shown::maximized;
        } else if (sizemode == u"fullscreen"_s) {
            place.shown = SessionWindowPlace::Shown::fullscreen;
        } else if (sizemode == u"minimized"_s) {
            place.shown = SessionWindowPlace::Shown::minimized;
        }
        return place;
    }
};

// The session's windows, from one pass over the whole text that checks it is JSON and keeps only the
// places of the tabs: a session of a thousand tabs is a few kilobytes of them. Throws DecodingError
// for text that is not JSON or not an object.
struct SessionPlaces {
    std::vector<WindowPlaces> windows;
    std::optional<double> selectedWindow;

    static SessionPlaces read(JsonByteReader& reader) {
        const JsonPlace root;
        SessionPlaces session;
        reader.readObject(root, [&](const QByteArray& key) {
            if (key == "windows") {
                session.windows.clear();
                if (reader.peekKind() != JsonByteReader::Kind::array) {
                    reader.skipValue();
                    return;
                }
                reader.readArray(root, [&](qsizetype) {
                    WindowPlaces& window = session.windows.emplace_back();
                    readObjectOrSkip(reader, root, [&](const QByteArray& member) {
                        window.readMember(reader, root, member);
                    });
                });
            } else if (key == "selectedWindow") {
                session.selectedWindow = numberOrNone(reader, root);
            } else {
                reader.skipValue();
            }
        });
        reader.finish();
        return session;
    }
};

// The current entry of the window's selected tab, read where the pass above found that tab.
std::optional<BrowserTab> selectedTab(JsonByteReader& reader, const WindowPlaces& window) {
    if (window.tabs.empty()) {
        return std::nullopt;
    }
    const JsonPlace place;
    reader.seek(window.tabs[size_t(oneBasedIndex(window.selected, qsizetype(window.tabs.size())))]);
    std::vector<qsizetype> entries;
    std::optional<double> index;
    readObjectOrSkip(reader, place, [&](const QByteArray& key) {
        if (key == "entries") {
            entries = elementOffsets(reader, place);
        } else if (key == "index") {
            index = numberOrNone(reader, place);
        } else {
            reader.skipValue();
        }
    });
    if (entries.empty()) {
        return std::nullopt;
    }
    reader.seek(entries[size_t(oneBasedIndex(index, qsizetype(entries.size())))]);
    QString url;
    QString title;
    readObjectOrSkip(reader, place, [&](const QByteArray& key) {
        if (key == "url") {
            url = stringOrEmpty(reader, place);
        } else if (key == "title") {
            title = stringOrEmpty(reader, place);
        } else {
            reader.skipValue();
        }
    });
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return BrowserTab{url, title, QString()};
}

const QString unreadable = u"Firefox's session file could not be read"_s;
} // namespace

FirefoxSession FirefoxSession::fromJson(const QByteArray& json, const QDateTime& modified) {
    FirefoxSession session;
    session.modified = modified;
    try {
        JsonByteReader reader(json);
        if (reader.peekKind() != JsonByteReader::Kind::object) {
            session.problem = unreadable;
            return session;
        }
        const SessionPlaces places = SessionPlaces::read(reader);
        for (const WindowPlaces& window : places.windows) {
            session.windows.append(Window{selectedTab(reader, window), window.place()});
        }
        const std::optional<qint32> selected = whole(places.selectedWindow);
        if (selected && *selected >= 1 && *selected <= session.windows.size()) {
            session.selectedWindow = *selected - 1;
        }
    } catch (const DecodingError&) {
        // Text that is not JSON, or an index read on the way back that no double holds.
        session = FirefoxSession();
        session.problem = unreadable;
    }
    return session;
}

BrowserTab FirefoxSession::tabFor(const BrowserWindow& window) const {
    if (!problem.isEmpty()) {
        return BrowserTab::failure(problem);
    }
    if (windows.isEmpty()) {
        return BrowserTab::failure(u"Firefox has no open window"_s);
    }
    if (window.title.isEmpty() && !window.geometry) {
        const Window& front = windows[selectedWindow.value_or(0)];
        return front.tab ? *front.tab : BrowserTab::failure(u"Firefox's front window shows no page"_s);
    }
    // The windows whose tab the title names, with their places.
    QList<FrontWindowChoice::Window> named;
    for (qint32 i = 0; i < windows.size(); ++i) {
        const std::optional<BrowserTab>& tab = windows[i].tab;
        if (tab &&
            (window.title.isEmpty() || browserwindowtitle::names(window.title, tab->title, *tab->url))) {
            named.append({i, windows[i].place});
        }
    }
    if (named.isEmpty()) {
        return BrowserTab::failure(u"Firefox has not saved that tab yet"_s);
    }
    if (!window.geometry) {
        const bool selectedNamed =
            selectedWindow && std::any_of(named.cbegin(), named.cend(),
                                          [this](const auto& w) { return w.first == *selectedWindow; });
        return *windows[selectedNamed ? *selectedWindow : named.front().first].tab;
    }
    const FrontWindowChoice choice =
        FrontWindowChoice::among(named, *window.geometry, selectedWindow, modified, window.frontSince);
    if (choice.chosen) {
        return *windows[*choice.chosen].tab;
    }
    if (choice.fitting.isEmpty()) {
        return BrowserTab::failure(u"Firefox has not saved the window in front yet"_s);
    }
    return BrowserTab::failure(u"Firefox has not saved yet which of its windows is in front"_s);
}
