#include "platform/x11/X11FrameExtents.h"

#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowGeometry.h"
#include "platform/x11/X11Windows.h"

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
    X11Properties* properties = X11Properties::ofApplication();
    if (!properties || !window || !window->handle()) {
        return std::nullopt;
    }
    // Exactly the four extents, each one a screen can hold (any other program may write them), in
    // device pixels.
    const std::optional<X11Properties::Value> value = properties->read(
        xcb_window_t(window->winId()), properties->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 16);
    const std::vector<quint32> items = value ? value->items() : std::vector<quint32>();
    const std::optional<QMargins> device = items.size() == 4 && value->type == XCB_ATOM_CARDINAL
                                               ? X11WindowGeometry::extents(items)
                                               : std::nullopt;
    if (!device) {
        return std::nullopt;
    }
    const qreal ratio = window->devicePixelRatio();
    auto scaled = [ratio](int value) { return qCeil(qreal(value) / ratio); };
    return QMargins(scaled(device->left()), scaled(device->top()), scaled(device->right()),
                    scaled(device->bottom()));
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
