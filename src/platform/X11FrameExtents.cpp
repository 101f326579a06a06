#include "platform/X11FrameExtents.h"

#include "platform/X11Windows.h"
#include "platform/XcbReply.h"

#include <QCoreApplication>
#include <QtMath>

X11FrameExtents::X11FrameExtents(QObject* parent)
    : QObject(parent) {
    m_extentsAtom = X11Windows::atom("_NET_FRAME_EXTENTS");
    if (m_extentsAtom != XCB_ATOM_NONE && QCoreApplication::instance()) {
        // Qt's top-level windows already listen to their property changes.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11FrameExtents::~X11FrameExtents() {
    if (m_extentsAtom != XCB_ATOM_NONE && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

std::optional<QMargins> X11FrameExtents::of(const QWindow* window) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c || !window || !window->handle()) {
        return std::nullopt;
    }
    const xcb_atom_t extents = X11Windows::atom("_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto reply = ownReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // Left, right, top, bottom, in device pixels.
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio();
    auto scaled = [ratio](uint32_t value) { return qCeil(qreal(value) / ratio); };
    return QMargins(scaled(values[0]), scaled(values[2]), scaled(values[1]), scaled(values[3]));
}

bool X11FrameExtents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom == m_extentsAtom && notify->state == XCB_PROPERTY_NEW_VALUE) {
            emit reported(WId(notify->window));
        }
    }
    return false;
}
