#include "platform/browsers/ChromiumBrowserFolders.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QStringList chromiumbrowserfolders::all() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString home = QDir::homePath();
    QStringList folders;
    for (const QString& name :
         {u"chromium"_s, u"google-chrome"_s, u"google-chrome-beta"_s, u"google-chrome-unstable"_s,
          u"BraveSoftware/Brave-Browser"_s, u"vivaldi"_s, u"microsoft-edge"_s, u"opera"_s}) {
        folders << config + u'/' + name;
    }
    folders << home + u"/snap/chromium/common/chromium"_s
            << home + u"/.var/app/org.chromium.Chromium/config/chromium"_s
            << home + u"/.var/app/com.google.Chrome/config/google-chrome"_s
            << home + u"/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"_s
            << home + u"/.var/app/com.microsoft.Edge/config/microsoft-edge"_s
            << home + u"/.var/app/com.vivaldi.Vivaldi/config/vivaldi"_s;
    return folders;
}
