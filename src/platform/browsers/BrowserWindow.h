#pragma once

#include "platform/browsers/FileStamp.h"
#include "platform/browsers/FrontWindowChoice.h"
#include "platform/x11/WindowGeometry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

// The browser window in front, as a browser source is asked about it: its title, where it stands,
// since when it is in front and since when it shows its title. What is not known is left empty.
struct BrowserWindow {
    BrowserWindow() = default;
    // A window known by its title alone (the settings window's test, callers off X11).
    BrowserWindow(QString windowTitle) // NOLINT(google-explicit-constructor): a title is such a window
        : title(std::move(windowTitle)) {}

    QString title;
    std::optional<WindowGeometry> geometry;
    // When the window came to the front; invalid when not known.
    QDateTime frontSince;
    // When its title last changed while it was in front (another tab chosen, say); invalid while it
    // shows the title it came to the front with, or when not known.
    QDateTime titleSince;

    // What an answer from files written at these stamps depends on, as one text: the title, the place,
    // and for each file whether it was written after the window came to the front and after its title
    // last changed (FrontWindowChoice::markWritten). Two windows of one key get the same answer from
    // those files, so a window back in front before unchanged files needs no new choice.
    QString key(const FileStamps& files) const {
        QString text = title + u'\n';
        for (const FileStamp& file : files) {
            text += FrontWindowChoice::markWritten(file.modified, frontSince) ? u'1' : u'0';
            text += FrontWindowChoice::markWritten(file.modified, titleSince) ? u'1' : u'0';
        }
        if (geometry) {
            const QRect& c = geometry->client;
            const QMargins& f = geometry->frame;
            const QMargins& s = geometry->clientShadow;
            for (const int value :
                 {c.x(), c.y(), c.width(), c.height(), f.left(), f.top(), f.right(), f.bottom(), s.left(),
                  s.top(), s.right(), s.bottom(), int(geometry->maximized), int(geometry->fullscreen)}) {
                text += u' ' + QString::number(value);
            }
        }
        return text;
    }
};
