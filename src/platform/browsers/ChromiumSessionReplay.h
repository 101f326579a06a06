#pragma once

#include "platform/browsers/ChromiumTabHistory.h"
#include "platform/browsers/PickleReader.h"
#include "platform/browsers/SessionWindowPlace.h"

#include <QByteArray>
#include <QHash>

#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

// What the commands of a Chromium-family browser's session log leave, replayed in one pass: the tabs
// (in memory taken in large blocks and given back at once, not tab by tab), the windows' selections
// and places, the closed windows (sorted once replayed) and the window marked active. A file cut off
// while the browser appended to it keeps the commands before the cut; a command whose payload does not
// parse, or whose values no screen holds, is skipped.
class ChromiumSessionReplay {
public:
    std::pmr::monotonic_buffer_resource memory;
    std::pmr::unordered_map<qint32, ChromiumTabHistory> tabs{&memory};
    QHash<qint32, qint32> selectedPosition; // window id → position of its selected tab
    std::vector<qint32> closedWindows;
    std::optional<qint32> activeWindow;
    QHash<qint32, SessionWindowPlace> windows;

    // Replays the file's commands (after its 8-byte header) into this.
    void replay(const QByteArray& file);

    ChromiumTabHistory& tab(qint32 id) { return tabs.try_emplace(id, &memory).first->second; }
    bool open(const ChromiumTabHistory& tab) const;

private:
    void applyNavigation(PickleReader& payload, qsizetype ordinal);
    void applyBounds(quint8 id, PickleReader& payload);
    void applyCommand(quint8 id, PickleReader& payload);
};
