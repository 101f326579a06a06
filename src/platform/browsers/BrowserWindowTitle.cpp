#include "platform/browsers/BrowserWindowTitle.h"

#include <QUrl>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// The separators browsers put between a page's title and their own name.
const std::array<QString, 3> separators = {u" \u2014 "_s, u" - "_s, u" \u2013 "_s};

// Whether the window's title begins with the page's title followed by the browser's own suffix (or by
// nothing); exactly: that suffix holds no further separator, so the title is the whole page's title.
bool startsThePageTitle(const QString& windowTitle, const QString& page, bool exactly) {
    if (page.isEmpty() || !windowTitle.startsWith(page)) {
        return false;
    }
    if (windowTitle.size() == page.size()) {
        return true;
    }
    const QStringView rest = QStringView(windowTitle).mid(page.size());
    for (const QString& separator : separators) {
        if (rest.startsWith(separator)) {
            const QStringView name = rest.mid(separator.size());
            return !exactly || std::none_of(separators.cbegin(), separators.cend(),
                                            [name](const QString& other) { return name.contains(other); });
        }
    }
    return false;
}

bool showsPage(const QString& windowTitle, const QString& pageTitle, const QString& pageUrl, bool exactly) {
    if (startsThePageTitle(windowTitle, pageTitle, exactly)) {
        return true;
    }
    if (!pageTitle.isEmpty()) {
        return false;
    }
    // A page without a title is shown under its address, with or without the scheme.
    const QUrl url(pageUrl);
    return startsThePageTitle(windowTitle, pageUrl, exactly) ||
           startsThePageTitle(windowTitle, url.toString(QUrl::RemoveScheme).mid(2), exactly);
}
} // namespace

bool browserwindowtitle::shows(const QString& windowTitle, const QString& pageTitle, const QString& pageUrl) {
    return showsPage(windowTitle, pageTitle, pageUrl, false);
}

bool browserwindowtitle::names(const QString& windowTitle, const QString& pageTitle, const QString& pageUrl) {
    return showsPage(windowTitle, pageTitle, pageUrl, true);
}
