/*
 * Builds one usage row from a breakdown it keeps a copy of: a 16 px icon, the name in an
 * ElidedLabel, a share bar and two fixed-width labels for time and percentage, all in one
 * horizontal layout. The name's width is bounded by nameWidth and the column width the caller
 * passes.
 */
#include "ui/menubar/AppUsageRow.h"

#include "core/ShareText.h"
#include "services/usage/UsageDuration.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/menubar/UsageShareBar.h"
#include "ui/menubar/UsageStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

QFont AppUsageRow::nameFont() {
    return PopoverStyle::font(11);
}

AppUsageRow::AppUsageRow(const AppUsageBreakdown& breakdown, int nameColumn, QWidget* parent)
    : QWidget(parent)
    , m_breakdown(breakdown) {
    const QPalette& colors = palette();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(16, 16);
    icon->setAlignment(Qt::AlignCenter);
    // An application without an icon gets the generic symbol at 12 px, centred in the same 16 px
    // box, so every row keeps its alignment.
    const QIcon appIcon = breakdown.appIcon();
    if (!appIcon.isNull()) {
        icon->setPixmap(appIcon.pixmap(16, 16, QIcon::Normal));
    } else {
        icon->setPixmap(UsageStyle::genericAppIcon(12, this));
    }
    layout->addWidget(icon);

    m_name = new ElidedLabel(breakdown.appName, this);
    m_name->setObjectName(QStringLiteral("appName"));
    m_name->setFont(nameFont());
    m_name->setMinimumWidth(nameWidth);
    // The column never goes below nameWidth: a column of 60 still allows 80 px, one of 130 allows
    // 130.
    m_name->setMaximumWidth(std::max(nameColumn, nameWidth));
    // The full name stays readable as a tooltip when the label cuts it.
    m_name->setToolTip(breakdown.appName);
    // The name's far larger stretch gives it the room first, up to its column; the bar takes the rest.
    layout->addWidget(m_name, 1000);

    // The percentage runs from 0 to 100 and the bar takes a fraction: 25 becomes 0.25.
    m_bar = new UsageShareBar(breakdown.percentage / 100.0, UsageStyle::purple(colors), this);
    m_bar->setObjectName(QStringLiteral("shareBar"));
    m_bar->setMinimumWidth(minimumBarWidth);
    layout->addWidget(m_bar, 1);

    m_duration = new QLabel(formatDuration(breakdown.duration), this);
    m_duration->setObjectName(QStringLiteral("appDuration"));
    m_duration->setFont(PopoverStyle::monospacedFont(10));
    // Fixed widths for the time and the percentage keep these columns at the same place in every
    // row, whatever their text.
    m_duration->setFixedWidth(45);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopoverStyle::setTextColor(m_duration, PopoverStyle::secondaryText(colors));
    layout->addWidget(m_duration);

    m_percentage = new QLabel(shareText(breakdown.percentage), this);
    m_percentage->setObjectName(QStringLiteral("appPercentage"));
    m_percentage->setFont(PopoverStyle::monospacedFont(9));
    m_percentage->setFixedWidth(28);
    m_percentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopoverStyle::setTextColor(m_percentage, PopoverStyle::tertiaryText(colors));
    layout->addWidget(m_percentage);
}
