#pragma once

#include "core/SharedValue.h"
#include "platform/browsers/BrowserTab.h"
#include "platform/browsers/BrowserWindow.h"

#include <QHash>
#include <QString>

#include <optional>

// A browser reader's answers per window, from one read of its files: a window asked about again while
// the read stands (the files unchanged) takes the answer it got, without choosing among the files'
// windows and tabs again. A window is known by what the choice depends on (BrowserWindow::key), not by
// when it came to the front: a window switched back to before unchanged files takes its answer. Files
// is what one read found (with the stamps it was read at); a new read drops the answers.
template <typename Files>
class WindowAnswers {
public:
    // At most this many windows keep their answers at a time.
    static constexpr qsizetype maxWindows = 64;

    // The answer for the window from these files: the one given before, else choose(files, window).
    template <typename Choose>
    BrowserTab answer(const SharedValue<Files>& files, const BrowserWindow& window, const Choose& choose) {
        if (!m_files || !m_files->isSameAs(files) || m_tabs.size() >= maxWindows) {
            m_files = files;
            m_tabs.clear();
        }
        const QString key = window.key(files->stamps);
        if (const auto known = m_tabs.constFind(key); known != m_tabs.cend()) {
            return *known;
        }
        ++m_choices;
        BrowserTab tab = choose(*files, window);
        m_tabs.insert(key, tab);
        return tab;
    }

    // How many times an answer was chosen (tests).
    int choices() const { return m_choices; }

private:
    std::optional<SharedValue<Files>> m_files;
    QHash<QString, BrowserTab> m_tabs;
    int m_choices = 0;
};
