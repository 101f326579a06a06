#pragma once

#include "platform/browsers/PickleReader.h"

#include <memory_resource>
#include <optional>
#include <vector>

// One tab of a Chromium-family browser's session log as its commands leave it: its window, its
// position there, its navigations (the back-and-forward history) and the one selected.
struct ChromiumTabHistory {
    // A tab's history holds at most this many entries; the browser writes no navigation index past it.
    static constexpr qint32 maxNavigations = 50;

    struct Navigation {
        PickleReader::Span url;   // UTF-8
        PickleReader::Span title; // UTF-16
        qsizetype written = 0;    // the command's ordinal in the file
    };

    explicit ChromiumTabHistory(std::pmr::memory_resource* memory)
        : navigations(memory) {}

    std::optional<qint32> window;
    qint32 position = -1;
    std::optional<qint32> selected; // navigation index
    // By navigation index, at most maxNavigations; an entry never written has written 0.
    std::pmr::vector<Navigation> navigations;
    bool closed = false;

    void set(qint32 index, const Navigation& navigation);
    // The selected navigation, else the one above it (as the browser restores it), else the last;
    // with none selected, the one written last.
    const Navigation* current() const;
    // Those from kept on were dropped.
    void pruneFromBack(qint32 kept);
    // count navigations from index on were dropped; those after them move down. Costs what it erases
    // and the few above it: a tab holds at most maxNavigations.
    void prune(qint64 index, qint64 count);
};
