#include "platform/x11/X11Properties.h"

#include "platform/x11/X11Windows.h"
#include "platform/x11/XcbReply.h"

#include <cstring>
#include <memory>

std::vector<quint32> X11Properties::Value::items() const {
    if (format != 32) {
        return {};
    }
    std::vector<quint32> out(size_t(bytes.size()) / sizeof(quint32));
    if (!out.empty()) { // an empty property has no bytes to copy (and no buffer to copy into)
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(quint32));
    }
    return out;
}

X11Properties::X11Properties(xcb_connection_t* connection)
    : m_connection(connection) {}

xcb_atom_t X11Properties::atom(const char* name) {
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.cend()) {
        return *found;
    }
    if (!m_connection) {
        return XCB_ATOM_NONE;
    }
    const auto reply = ownReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()), nullptr));
    if (!reply) {
        return XCB_ATOM_NONE; // asked again next time
    }
    m_atoms.insert(key, reply->atom);
    return reply->atom;
}

xcb_get_property_cookie_t X11Properties::ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                             quint32 maxBytes) const {
    if (!m_connection || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) {
        return {}; // sequence 0: nothing asked
    }
    return xcb_get_property(m_connection, 0, window, property, type, 0, (maxBytes + 3) / 4);
}

std::optional<X11Properties::Value> X11Properties::take(xcb_get_property_cookie_t cookie) const {
    if (cookie.sequence == 0) {
        return std::nullopt;
    }
    xcb_generic_error_t* error = nullptr;
    const auto reply = ownReply(xcb_get_property_reply(m_connection, cookie, &error));
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return Value{reply->type, reply->format,
                 QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), qMax(length, 0))};
}

std::optional<X11Properties::Value> X11Properties::read(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type, quint32 maxBytes) const {
    return take(ask(window, property, type, maxBytes));
}

X11Properties* X11Properties::ofApplication() {
    static std::unique_ptr<X11Properties> application;
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection) {
        return nullptr;
    }
    if (!application || application->connection() != connection) {
        application = std::make_unique<X11Properties>(connection);
    }
    return application.get();
}
