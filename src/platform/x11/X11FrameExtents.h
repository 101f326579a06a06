#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QWindow>

#include <optional>

#include <xcb/xcb.h>

// The frame that the window manager draws around our top-level windows (title bar and borders), as it
// reports it in _NET_FRAME_EXTENTS, and word of each report. A window manager reports a new window's
// frame only once it manages the window, after the application has shown (and perhaps placed) it.
// Off X11, or without a window manager that reports its frames, nothing is reported.
// GUI thread only.
class X11FrameExtents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit X11FrameExtents(QObject* parent = nullptr);
    ~X11FrameExtents() override;

    // The frame around the window in Qt's coordinates; none until the window manager has reported it.
    static std::optional<QMargins> of(const QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // The window manager reported (again) the frame of our window with this id. Sent before Qt itself
    // has seen the report.
    void reported(WId window);

private:
    xcb_atom_t m_extentsAtom = XCB_ATOM_NONE;
};
