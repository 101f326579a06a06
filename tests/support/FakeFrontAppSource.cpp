/*
 * Hands out numbered fake windows and plays front-window changes. activate records the front
 * window and emits activated and then frontWindowChanged, but only while observing. Title reads
 * are counted and answered from a per-window table.
 */
#include "support/FakeFrontAppSource.h"

FrontWindow FakeFrontAppSource::window(const QString& desktopFileId, const QString& name,
                                       const QString& title) {
    FrontWindow window;
    window.windowId = m_nextId++;
    // Process ids follow window ids: window 1 gets process 1001.
    window.processId = 1000 + window.windowId;
    window.desktopFileId = desktopFileId;
    window.name = name;
    if (!title.isEmpty()) {
        m_titles.insert(window.windowId, title);
    }
    return window;
}

void FakeFrontAppSource::activate(const FrontWindow& window) {
    m_front = window;
    if (m_observing) {
        Q_EMIT activated(window);
        Q_EMIT frontWindowChanged(window.windowId);
    }
}

std::optional<QString> FakeFrontAppSource::windowTitle(quint32 windowId) {
    // Every call is counted, whether a title is found or not. An absent or empty title reads as
    // none.
    ++m_titleReads;
    const auto found = m_titles.constFind(windowId);
    if (found == m_titles.cend() || found->isEmpty()) {
        return std::nullopt;
    }
    return *found;
}

void FakeFrontAppSource::changeTitle(quint32 windowId, const QString& title, const QDateTime& at) {
    m_titles.insert(windowId, title);
    if (m_front && m_front->windowId == windowId) {
        m_front->titleSince = at;
    }
}
