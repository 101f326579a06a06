/*
 * Lists a process's viewable top-level X windows with their title, on-screen rectangle,
 * _NET_WM_STATE names and minimum size, sends a window the close request, and reads /proc to tell
 * whether a process lives and which processes descend from it. The window functions return early
 * without the shared X11Windows connection, and the /proc ones share readStat.
 */
#include "X11TestWindows.h"

#include "platform/x11/X11Windows.h"
#include "platform/x11/XcbReply.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cstring>

namespace X11TestWindows {
namespace {
// Asks for up to 1024 32-bit units of the property without deleting it; an unset property, or one
// of another type, still replies, with a length of 0.
XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type) {
    return ownReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
}

QString atomName(xcb_connection_t* c, xcb_atom_t atom) {
    auto reply = ownReply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) {
        return {};
    }
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

QString title(xcb_connection_t* c, xcb_window_t window) {
    auto name = property(c, window, X11Windows::atom("_NET_WM_NAME"), X11Windows::atom("UTF8_STRING"));
    // Falls back to the older WM_NAME, of any type, when _NET_WM_NAME is unset or not UTF8_STRING;
    // either one is decoded as UTF-8.
    if (!name || xcb_get_property_value_length(name.get()) == 0) {
        name = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    }
    if (!name) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

WindowInfo describe(xcb_connection_t* c, xcb_window_t window) {
    WindowInfo info;
    info.id = window;
    info.title = title(c, window);
    if (auto geometry = ownReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr))) {
        // Geometry is relative to the parent, so the origin is translated to root coordinates, and
        // the parent-relative values are kept if that fails.
        auto translated = ownReply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, X11Windows::rootWindow(c), 0, 0), nullptr));
        const QPoint origin =
            translated ? QPoint(translated->dst_x, translated->dst_y) : QPoint(geometry->x, geometry->y);
        info.geometry = QRect(origin, QSize(geometry->width, geometry->height));
    }
    if (auto states = property(c, window, X11Windows::atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        // The length is in bytes, 4 per atom, so 8 bytes give two states, each named by a round
        // trip of its own.
        for (int i = 0; i < xcb_get_property_value_length(states.get()) / 4; ++i) {
            info.states << atomName(c, atoms[i]);
        }
    }
    // WM_SIZE_HINTS: flags, x, y, width, height, min_width, min_height, ...; PMinSize is 1 << 4.
    if (auto hints = property(c, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS)) {
        // min_height is the seventh field, so 28 bytes are needed before values[5] and values[6]
        // are read.
        if (xcb_get_property_value_length(hints.get()) >= 7 * 4) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
            if (values[0] & (1u << 4)) {
                info.minimumSize = QSize(int(values[5]), int(values[6]));
            }
        }
    }
    return info;
}
} // namespace

// Only direct children of the root are looked at; unmapped windows, and ones under an unmapped
// parent, are skipped.
QList<WindowInfo> viewableWindowsOf(qint64 pid) {
    QList<WindowInfo> windows;
    xcb_connection_t* c = X11Windows::connection();
    if (!c) {
        return windows;
    }
    auto tree = ownReply(xcb_query_tree_reply(c, xcb_query_tree(c, X11Windows::rootWindow(c)), nullptr));
    if (!tree) {
        return windows;
    }
    const xcb_atom_t pidAtom = X11Windows::atom("_NET_WM_PID");
    const auto* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        auto owner = property(c, window, pidAtom, XCB_ATOM_CARDINAL);
        // There must be exactly one 32-bit _NET_WM_PID equal to pid, which is cut to 32 bits for
        // the comparison.
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != uint32_t(pid)) {
            continue;
        }
        auto attributes =
            ownReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            windows << describe(c, window);
        }
    }
    return windows;
}

// Sends the ICCCM close request, a WM_PROTOCOLS message naming WM_DELETE_WINDOW; an empty event
// mask delivers it to the client that created the window.
void requestClose(xcb_window_t window) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c) {
        return;
    }
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = X11Windows::atom("WM_PROTOCOLS");
    event.data.data32[0] = X11Windows::atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

namespace {
// The state letter and the parent of a process, from /proc/<pid>/stat.
bool readStat(qint64 pid, char* state, qint64* parent) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = file.readAll();
    // "<pid> (<name>) <state> <ppid> ...": the name may hold spaces and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 2) {
        return false;
    }
    *state = fields[0].isEmpty() ? '?' : fields[0][0];
    *parent = fields[1].toLongLong();
    return true;
}
} // namespace

bool processAlive(qint64 pid) {
    char state = 0;
    qint64 parent = 0;
    // Z (zombie) and X (dead) count as ended, and so does a stat that cannot be read.
    return pid > 0 && readStat(pid, &state, &parent) && state != 'Z' && state != 'X';
}

QList<qint64> descendantsOf(qint64 pid) {
    // One pass over /proc maps each parent to its children; non-numeric entries such as self fail
    // toLongLong and are skipped.
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 candidate = entry.toLongLong(&isNumber);
        char state = 0;
        qint64 parent = 0;
        if (isNumber && readStat(candidate, &state, &parent)) {
            children[parent] << candidate;
        }
    }
    QList<qint64> found;
    QList<qint64> pending{pid};
    // Breadth first, with pid itself left out: pid 10 with children 11 and 12 and grandchild 13
    // under 11 gives 11, 12, 13.
    while (!pending.isEmpty()) {
        const qint64 next = pending.takeFirst();
        for (const qint64 child : children.value(next)) {
            found << child;
            pending << child;
        }
    }
    return found;
}
} // namespace X11TestWindows
