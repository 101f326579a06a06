#pragma once

#include "platform/browsers/BrowserTab.h"
#include "platform/browsers/ChromiumTabHistory.h"
#include "platform/browsers/SessionWindowPlace.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What a look-up needs of one session file of a Chromium-family browser, kept while the file is
// unchanged: its bytes (addresses and titles are decoded from them per look-up), its open tabs with a
// page, the places of its open windows and the window it marks active. The file is "SNSS", a version,
// then commands of a 16-bit size, a one-byte id and a payload (see ChromiumSessionReplay).
class ChromiumSessionLog {
public:
    // An open tab with a page, as the reader weighs it.
    struct Candidate {
        std::optional<qint32> window;
        ChromiumTabHistory::Navigation navigation;
        bool front = false; // the selected tab of its window (a tab in no window is its own)
        bool inActiveWindow = false;
    };

    QByteArray file;
    QDateTime modified;
    QString problem; // why it gives no tab; empty when it may
    QList<Candidate> candidates;
    QHash<qint32, SessionWindowPlace> windows; // the open windows that hold a candidate
    std::optional<qint32> activeWindow;
    bool newestOfProfile = true; // older files of a profile are earlier runs of the browser

    // One file's bytes, last modified then (invalid when not known), read in one pass.
    static ChromiumSessionLog read(const QByteArray& file, const QDateTime& modified);

    // The tab the session marks as the one in front: the active window's selected tab, else the front
    // tab navigated last; none without a front tab.
    const Candidate* markedFront() const;
    BrowserTab tabOf(const Candidate& candidate) const;
    QString titleOf(const Candidate& candidate) const;
};
