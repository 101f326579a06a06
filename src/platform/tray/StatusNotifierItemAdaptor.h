/*
 * Declares the D-Bus face of the item. QDBusAbstractAdaptor exports the Q_PROPERTY list and the
 * public slots and signals under the interface named by Q_CLASSINFO, so their names are the
 * protocol's names. Fixed values come from the inline getters here, and the item's own state is
 * read through m_item.
 */
#pragma once

#include "platform/tray/StatusNotifierIconPixmap.h"
#include "platform/tray/StatusNotifierToolTip.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>

class StatusNotifierItem;

// The "org.kde.StatusNotifierItem" interface of a StatusNotifierItem on the bus, with the Ayatana
// label extension ("XAyatanaLabel", "XAyatanaLabelGuide", "XAyatanaNewLabel") that GNOME's
// AppIndicator extension and Unity show as text beside the icon. The item has no menu: every click
// that asks for the item's window or its menu reaches the item as an activation.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(StatusNotifierIconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(StatusNotifierIconPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(StatusNotifierIconPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

public:
    // The item becomes the adaptor's parent, so the adaptor lives exactly as long as the item.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    bool itemIsMenu() const { return false; }
    // Points at no exported object, which matches ItemIsMenu being false: the item exports only
    // itemPath.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    // Serves every name property, so hosts get the icon only as pixels, through IconPixmap.
    QString emptyText() const { return {}; }
    StatusNotifierIconPixmapList iconPixmap() const;
    // Serves the overlay and attention images, which stay empty.
    StatusNotifierIconPixmapList noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const;
    QString label() const;
    QString labelGuide() const;

public Q_SLOTS:
    // Called through the bus when a host forwards a click on the item; x and y come from the host
    // as they are.
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    // The item emits NewIcon, NewToolTip and XAyatanaNewLabel; each one tells hosts to read the
    // matching property again.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // Not owned: the adaptor is the item's child, and the item outlives it.
    StatusNotifierItem* m_item;
};
