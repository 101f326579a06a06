#pragma once

#include "platform/tray/StatusNotifierIconPixmap.h"

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

// The tooltip of a StatusNotifierItem, "(sa(iiay)ss)": icon name, icon images, title (plain text) and
// a description (which hosts may read as markup: a small subset of XHTML).
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierIconPixmapList iconPixmap;
    QString title;
    QString description;

    bool operator==(const StatusNotifierToolTip&) const = default;
};

Q_DECLARE_METATYPE(StatusNotifierToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);
