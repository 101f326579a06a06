#pragma once

#include "platform/browsers/BrowserTab.h"
#include "platform/browsers/BrowserWindow.h"
#include "platform/browsers/FileStamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Finds the address of the tab a browser shows, without blocking the GUI thread and within a short
// time-out. The synchronous BrowserUrlSource stays for the e-mail capture; this one is for
// usage tracking and the settings window's test.
class BrowserTabSource {
public:
    virtual ~BrowserTabSource() = default;

    // The browser's name as the user knows it ("Firefox", "Chromium").
    virtual QString browserName() const = 0;
    // The active tab of the browser window in front. Its title picks the window whose tab it is (the tab
    // is not reported when no window shows that title), and so does its geometry where a browser's
    // files say where its windows stand. Nothing known of the window (an empty title, no geometry):
    // the browser's own choice of front window.
    virtual QCoro::Task<BrowserTab> activeTab(BrowserWindow window) = 0;
    // The files whose rewriting may change the answer (the browser's session files); none where the
    // answer does not come from files. Lists folders, so it is for occasional use.
    virtual FileStamps sessionStamps() const { return {}; }
};
