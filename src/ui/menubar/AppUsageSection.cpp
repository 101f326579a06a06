/*
 * The popover's activity section, which throws away and rebuilds its whole body widget whenever
 * its inputs change: the tracker, the tracking flag, the report opener, or the tracker's session
 * and save-error signals. rebuild makes a fresh body and fills it with either the active view (a
 * header with the day's total, any save error, the app rows, a context line and the report button)
 * or the disabled view with its invitation to enable tracking. The active view reads the tracker's
 * digest at each rebuild; without a tracker the digest is empty and the empty note shows. Hiding
 * the section schedules a release of free heap.
 */
#include "ui/menubar/AppUsageSection.h"

#include "platform/process/HeapTrim.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/UsageDayDigest.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/WrappingLabel.h"
#include "ui/menubar/AppUsageRow.h"
#include "ui/menubar/UsageStyle.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// A plain label with the popover's font and text colour, used for every static text of the
// section.
QLabel* textLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                  const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(PopoverStyle::font(pointSize, weight));
    PopoverStyle::setTextColor(label, color);
    return label;
}

// Today's finished sessions that started today, in the little the section shows of them.
UsageDayDigest todayDigest(const AppUsageTrackingService* tracker) {
    // Without a tracker the digest is empty, so the active view shows the empty note and no rows.
    return tracker ? tracker->todayDigest(AppUsageSection::maximumContexts) : UsageDayDigest{};
}
} // namespace

AppUsageSection::AppUsageSection(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("appUsageSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
}

void AppUsageSection::setTracker(AppUsageTrackingService* tracker) {
    m_tracker = tracker;
    // Connects only when given a new non-null tracker: setting the same one again adds no second
    // connection, and a null one keeps the previous connections while rebuild reads no tracker.
    if (tracker && tracker != m_followedTracker) {
        if (m_followedTracker) {
            // Cuts every connection from the old tracker to this section, so its signals no longer
            // rebuild the section.
            disconnect(m_followedTracker, nullptr, this, nullptr);
        }
        m_followedTracker = tracker;
        connect(tracker, &AppUsageTrackingService::todaySessionsChanged, this, &AppUsageSection::rebuild);
        connect(tracker, &AppUsageTrackingService::saveErrorChanged, this, &AppUsageSection::rebuild);
    }
    rebuild();
}

void AppUsageSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Each rebuild of a heavy day reads every capture and leaves the heap it used free but resident:
    // hidden (the popover closed, another tab chosen), the section gives it back, once the hiding is
    // done.
    QTimer::singleShot(0, this, [] { HeapTrim::releaseFreeMemory(); });
}

void AppUsageSection::setTrackingActive(bool active) {
    // The flag alone chooses between the active and the disabled view at the next rebuild.
    m_trackingActive = active;
    rebuild();
}

void AppUsageSection::rebuild() {
    if (m_body) {
        // Later, not now: the click that asked for the rebuild may come from a button inside it.
        m_body->hide();
        // Taking the old body out of the section at once removes it from the layout, so only the
        // new body is laid out while the old one waits for deletion.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // Each build method parents its widgets and layouts to m_body, so dropping the body drops all
    // of them together.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("appUsageBody"));
    m_layout->addWidget(m_body);
    if (m_trackingActive) {
        buildActive();
    } else {
        buildDisabled();
    }
}

void AppUsageSection::buildActive() {
    // The digest is read once per rebuild; the rows, the total and the context line all come from
    // this single read.
    const UsageDayDigest digest = todayDigest(m_tracker);
    auto* outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    addActiveHeader(outer, digest.formattedTotalDuration());
    addSaveError(outer);
    // The rows, the empty note, the context line and the report button share this inner list, with
    // tighter spacing than the outer layout.
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    outer->addLayout(list);
    if (digest.apps.isEmpty()) {
        addEmptyNote(list);
    } else {
        addAppRows(list, digest.apps);
        addContextLine(list, digest);
    }
    addReportButton(list);
}

void AppUsageSection::addActiveHeader(QVBoxLayout* outer, const QString& total) {
    const QPalette& colors = palette();
    auto* header = new QHBoxLayout;
    header->addWidget(PopoverStyle::symbolLabel(QStringLiteral("office-chart-bar"), 12,
                                                UsageStyle::purple(colors), m_body));
    header->addWidget(textLabel(QStringLiteral("Today's Activity"), 12, QFont::DemiBold,
                                PopoverStyle::primaryText(colors), QStringLiteral("activityTitle"), m_body));
    // The stretch pushes the total to the right edge of the header.
    header->addStretch(1);
    header->addWidget(textLabel(total, 11, QFont::Medium, PopoverStyle::secondaryText(colors),
                                QStringLiteral("activityTotal"), m_body));
    outer->addLayout(header);
}

void AppUsageSection::addSaveError(QVBoxLayout* outer) {
    // No tracker or an empty error: no line at all.
    if (!m_tracker || m_tracker->saveError().isEmpty()) {
        return;
    }
    // The reason often holds a path, which has no place to break: it wraps inside it.
    auto* failure =
        new WrappingLabel(QStringLiteral("Usage data could not be saved: ") + m_tracker->saveError(), m_body);
    failure->setObjectName(QStringLiteral("activitySaveError"));
    failure->setFont(PopoverStyle::font(10, QFont::Medium));
    PopoverStyle::setTextColor(failure, PopoverStyle::red(palette()));
    outer->addWidget(failure);
}

void AppUsageSection::addEmptyNote(QVBoxLayout* list) {
    const QPalette& colors = palette();
    auto* empty = new QVBoxLayout;
    empty->setContentsMargins(0, 8, 0, 8);
    empty->setSpacing(4);
    QLabel* clock = PopoverStyle::symbolLabel(QStringLiteral("appointment-soon"), 20,
                                              PopoverStyle::tertiaryText(colors), m_body);
    clock->setObjectName(QStringLiteral("activityEmptySymbol"));
    empty->addWidget(clock, 0, Qt::AlignHCenter);
    QLabel* text = textLabel(QStringLiteral("No activity tracked yet"), 11, QFont::Normal,
                             PopoverStyle::secondaryText(colors), QStringLiteral("activityEmpty"), m_body);
    text->setAlignment(Qt::AlignCenter);
    empty->addWidget(text);
    list->addLayout(empty);
}

void AppUsageSection::addAppRows(QVBoxLayout* list, const QList<AppUsageBreakdown>& breakdown) {
    // One name column for the rows, as wide as the longest name shown (at least the usual 80 px), so
    // that the bars line up; each row gives it what its bar can spare.
    const QFontMetricsF nameMetrics(AppUsageRow::nameFont());
    // A double so the rounded-up advances compare exactly: names of 70 and 95.3 px give a column
    // of 96; names all under 80 px leave it at 80.
    double nameColumn = AppUsageRow::nameWidth;
    // Only the names that get rows count, so a long name beyond maximumApps does not widen the
    // column.
    for (qsizetype i = 0; i < breakdown.size() && i < maximumApps; ++i) {
        nameColumn = std::max(nameColumn, std::ceil(nameMetrics.horizontalAdvance(breakdown[i].appName)));
    }
    for (qsizetype i = 0; i < breakdown.size() && i < maximumApps; ++i) {
        auto* row = new AppUsageRow(breakdown[i], int(nameColumn), m_body);
        row->setObjectName(QStringLiteral("appUsageRow"));
        list->addWidget(row);
    }
    // The apps beyond the limit are only counted: if maximumApps is 6, nine apps give six rows and
    // "+3 more apps".
    if (breakdown.size() > maximumApps) {
        QLabel* more =
            textLabel(QStringLiteral("+%1 more apps").arg(breakdown.size() - maximumApps), 10, QFont::Normal,
                      PopoverStyle::tertiaryText(palette()), QStringLiteral("moreApps"), m_body);
        more->setContentsMargins(4, 0, 0, 0);
        list->addWidget(more);
    }
}

void AppUsageSection::addContextLine(QVBoxLayout* list, const UsageDayDigest& digest) {
    // Without contexts there is neither a divider nor a context group.
    if (digest.contextCount == 0) {
        return;
    }
    const QPalette& colors = palette();
    list->addWidget(PopoverStyle::padded(PopoverStyle::divider(m_body), 0, 4, 4, m_body));
    auto* group = new QHBoxLayout;
    group->setSpacing(6);
    QLabel* symbol =
        PopoverStyle::symbolLabel(QStringLiteral("view-list-bullet"), 10,
                                  PopoverStyle::withAlpha(UsageStyle::purple(colors), 0.7), m_body);
    symbol->setAlignment(Qt::AlignTop);
    group->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(QStringLiteral("Context"), 10, QFont::Medium,
                               PopoverStyle::secondaryText(colors), QStringLiteral("contextTitle"), m_body));
    // Two lines at most; an address or a path wraps inside itself.
    auto* line =
        new WrappingLabel(digest.firstContexts.mid(0, maximumContexts).join(QStringLiteral(", ")), m_body);
    line->setObjectName(QStringLiteral("contextLine"));
    line->setFont(PopoverStyle::font(10));
    PopoverStyle::setTextColor(line, PopoverStyle::tertiaryText(colors));
    line->setMaximumLines(2);
    texts->addWidget(line);
    group->addLayout(texts, 1);
    list->addLayout(group);
    // contextCount counts every context of the day, while only the first few are listed; the note
    // shows the difference.
    if (digest.contextCount > maximumContexts) {
        QLabel* more =
            textLabel(QStringLiteral("+%1 more").arg(digest.contextCount - maximumContexts), 9, QFont::Normal,
                      PopoverStyle::tertiaryText(colors), QStringLiteral("moreContexts"), m_body);
        more->setContentsMargins(16, 0, 0, 0);
        list->addWidget(more);
    }
}

// Last, always: the report window, when the application offers one.
void AppUsageSection::addReportButton(QVBoxLayout* list) {
    // Without an opener there is no button; setReportOpener rebuilds, so setting one makes it
    // appear.
    if (!m_reportOpener) {
        return;
    }
    const QColor purple = UsageStyle::purple(palette());
    QToolButton* report = PopoverStyle::plainButton(QStringLiteral("View Full Report"),
                                                    QStringLiteral("office-chart-bar"), 11, purple, m_body);
    report->setObjectName(QStringLiteral("viewFullReportButton"));
    // The opener is checked again at click time, since the stored function may have been replaced
    // with an empty one.
    connect(report, &QToolButton::clicked, this, [this] {
        if (m_reportOpener) {
            m_reportOpener();
        }
    });
    list->addWidget(report, 0, Qt::AlignHCenter);
}

void AppUsageSection::setReportOpener(std::function<void()> opener) {
    m_reportOpener = std::move(opener);
    // Rebuilds at once so the button appears or disappears with the opener.
    rebuild();
}

// The view while tracking is off: the header without a total, a centred symbol, title and hint,
// and a button that asks for tracking.
void AppUsageSection::buildDisabled() {
    const QPalette& colors = palette();
    const QColor purple = UsageStyle::purple(colors);

    auto* outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(PopoverStyle::symbolLabel(QStringLiteral("office-chart-bar"), 12, purple, m_body));
    header->addWidget(textLabel(QStringLiteral("Today's Activity"), 12, QFont::DemiBold,
                                PopoverStyle::primaryText(colors), QStringLiteral("activityTitle"), m_body));
    header->addStretch(1);
    outer->addLayout(header);

    auto* invitation = new QVBoxLayout;
    invitation->setContentsMargins(0, 12, 0, 12);
    invitation->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    QLabel* symbol = PopoverStyle::symbolLabel(QStringLiteral("office-chart-bar"), 28,
                                               PopoverStyle::tertiaryText(colors), m_body);
    symbol->setObjectName(QStringLiteral("trackingDisabledSymbol"));
    texts->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* title =
        textLabel(QStringLiteral("Activity tracking is disabled"), 12, QFont::Medium,
                  PopoverStyle::secondaryText(colors), QStringLiteral("trackingDisabled"), m_body);
    title->setAlignment(Qt::AlignCenter);
    texts->addWidget(title);
    QLabel* hint =
        textLabel(QStringLiteral("Track which apps you use to help fill your timesheet"), 11, QFont::Normal,
                  PopoverStyle::tertiaryText(colors), QStringLiteral("trackingHint"), m_body);
    hint->setAlignment(Qt::AlignCenter);
    // The hint wraps at word boundaries with QLabel's own wrapping; it holds no long unbroken
    // words.
    hint->setWordWrap(true);
    texts->addWidget(hint);
    invitation->addLayout(texts);

    auto* enable = new QPushButton(QStringLiteral("Enable Tracking"), m_body);
    enable->setObjectName(QStringLiteral("enableTracking"));
    enable->setIcon(
        QIcon(PopoverStyle::symbol(QStringLiteral("media-playback-start"), 10, enable, Qt::white)));
    enable->setFont(PopoverStyle::font(11, QFont::Medium));
    enable->setCursor(Qt::PointingHandCursor);
    // The shared filled style in purple, with extra padding and rounded corners appended for this
    // button.
    enable->setStyleSheet(PopoverStyle::filledButtonStyleSheet(purple) +
                          QStringLiteral("QPushButton { padding: 8px 16px; border-radius: 6px; }"));
    // Turns tracking on (never off: the button is shown only while it is off).
    connect(enable, &QPushButton::clicked, this, [this] {
        // An unset enabler makes the click do nothing.
        if (m_trackingEnabler) {
            m_trackingEnabler();
        }
    });
    invitation->addWidget(enable, 0, Qt::AlignHCenter);
    outer->addLayout(invitation);
}
