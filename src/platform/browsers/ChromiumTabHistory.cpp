#include "platform/browsers/ChromiumTabHistory.h"

#include <algorithm>

void ChromiumTabHistory::set(qint32 index, const Navigation& navigation) {
    if (index >= qsizetype(navigations.size())) {
        navigations.resize(size_t(index) + 1);
    }
    navigations[size_t(index)] = navigation;
}

const ChromiumTabHistory::Navigation* ChromiumTabHistory::current() const {
    const Navigation* last = nullptr;
    const Navigation* newest = nullptr;
    for (size_t index = 0; index < navigations.size(); ++index) {
        const Navigation& navigation = navigations[index];
        if (navigation.written == 0) {
            continue;
        }
        if (selected && qint64(index) >= *selected) {
            return &navigation;
        }
        last = &navigation;
        if (!newest || navigation.written > newest->written) {
            newest = &navigation;
        }
    }
    return selected ? last : newest;
}

void ChromiumTabHistory::pruneFromBack(qint32 kept) {
    if (kept >= 0 && kept < qsizetype(navigations.size())) {
        navigations.resize(size_t(kept));
    }
}

void ChromiumTabHistory::prune(qint64 index, qint64 count) {
    if (selected && *selected >= index) {
        selected = qint32(*selected < index + count ? index - 1 : *selected - count);
    }
    const qint64 size = qint64(navigations.size());
    if (index >= size) {
        return;
    }
    navigations.erase(navigations.begin() + index, navigations.begin() + std::min(index + count, size));
}
