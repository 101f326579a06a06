#pragma once

#include "services/usage/AppUsageBreakdown.h"
#include "ui/kit/ElidedLabel.h"

#include <QWidget>

class QLabel;
class UsageShareBar;

// One application of the activity section: icon, name, share bar, time and percentage. The name is
// at least nameWidth wide and takes up to nameColumn where the bar can spare it (the bar keeps
// minimumBarWidth): the section gives every row the width of its longest name, so the bars line up
// and a name is cut only where the row has no room for it.
class AppUsageRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int nameWidth = 80;
    static constexpr int minimumBarWidth = 40;
    static QFont nameFont();

    explicit AppUsageRow(const AppUsageBreakdown& breakdown, int nameColumn = nameWidth,
                         QWidget* parent = nullptr);

    const AppUsageBreakdown& breakdown() const { return m_breakdown; }
    ElidedLabel* nameLabel() const { return m_name; }
    QLabel* durationLabel() const { return m_duration; }
    QLabel* percentageLabel() const { return m_percentage; }
    UsageShareBar* shareBar() const { return m_bar; }

private:
    AppUsageBreakdown m_breakdown;
    ElidedLabel* m_name;
    UsageShareBar* m_bar;
    QLabel* m_duration;
    QLabel* m_percentage;
};
