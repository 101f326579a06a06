/*
 * Builds a scrollable settings page of five sections. Its checkboxes and combo boxes write
 * straight to the SettingsStore when the user clicks or picks an item. load() fills the controls
 * from the store with their signals blocked, so loading never writes back. The working-hours
 * section keeps its own copy of the stored schedule in m_schedule: buildWorkDayRows() rebuilds the
 * day rows from that copy, and each row's change merges one day into it and stores the whole map.
 * updateVisibility() shows the active-reminder interval and the day rows only while their switches
 * are checked, so it runs after every load and every click of those two switches.
 */
#include "ui/settings/AlertsSettingsTab.h"

#include "core/SettingsStore.h"
#include "services/RefreshSchedule.h"
#include "services/alerts/FloatingAlerts.h"
#include "services/alerts/ToastAlerts.h"
#include "ui/settings/SettingsFormStyle.h"
#include "ui/settings/WorkDayRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Creates a checkbox owned by parent and gives it objectName, so it can be looked up later with
// findChild.
QCheckBox* switchBox(const QString& text, const QString& objectName, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    return box;
}

// Adds one item per choice, in the given order, with the stored integer as the item's user data;
// the handlers read that value back with currentData().toInt().
QComboBox* picker(const AlertsSettingsTab::Choices& choices, const QString& objectName, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    for (const auto& [text, value] : choices) {
        combo->addItem(text, value);
    }
    return combo;
}

// Selects the choice of the value; a value that is none of the choices gets an entry of its own,
// "<value> <unit>", so the stored setting is shown as it is.
void select(QComboBox* combo, int value, const QString& unit) {
    int index = combo->findData(value);
    if (index < 0) {
        // Example: a stored no-timer interval of 45 matches no choice, so "45 seconds" is appended
        // and selected; on later loads findData finds this entry instead of adding it again.
        combo->addItem(u"%1 %2"_s.arg(value).arg(unit), value);
        index = combo->count() - 1;
    }
    // Blocks the combo's signals while selecting, so currentIndexChanged is not emitted by
    // loading.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

} // namespace

// Values are in seconds, so "2 minutes" stores 120; load() selects by these values.
AlertsSettingsTab::Choices AlertsSettingsTab::reminderIntervalChoices() {
    return {{u"1 minute"_s, 60},
            {u"2 minutes"_s, 120},
            {u"5 minutes"_s, 300},
            {u"10 minutes"_s, 600},
            {u"15 minutes"_s, 900}};
}

// 0 stands for Never; a stored value such as 45 gets its own "45 seconds" entry from select().
AlertsSettingsTab::Choices AlertsSettingsTab::autoDismissChoices() {
    return {{u"15 seconds"_s, 15}, {u"30 seconds"_s, 30}, {u"60 seconds"_s, 60}, {u"Never"_s, 0}};
}

// Values are in minutes, unlike the no-timer interval: "1 hour" stores 60, and an unknown stored
// value shows as "<n> minutes".
AlertsSettingsTab::Choices AlertsSettingsTab::activeReminderChoices() {
    return {{u"1 minute"_s, 1},
            {u"15 minutes"_s, 15},
            {u"30 minutes"_s, 30},
            {u"1 hour"_s, 60},
            {u"2 hours"_s, 120}};
}

// m_schedule starts as WorkDaySchedule::defaultWeek(), so the rows built in the constructor show
// that week until load() reads the stored schedule.
AlertsSettingsTab::AlertsSettingsTab(SettingsStore& settings, RefreshSchedule& refresh,
                                     FloatingAlerts& floatingAlerts, ToastAlerts& toastAlerts,
                                     QWidget* parent)
    : SettingsPage(parent)
    , m_settings(settings)
    , m_refresh(refresh)
    , m_floatingAlerts(floatingAlerts)
    , m_toastAlerts(toastAlerts)
    , m_schedule(WorkDaySchedule::defaultWeek()) {
    setObjectName(u"alertsSettingsTab"_s);
    // Five sections do not fit the window's height: they scroll.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is sized to the viewport's width and the horizontal bar is off, so the page only
    // ever scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(SettingsFormStyle::margin, SettingsFormStyle::margin,
                               SettingsFormStyle::margin, SettingsFormStyle::margin);
    // The sections are added top to bottom, and each one sets the member pointers that
    // buildWorkDayRows(), updateVisibility() and load() use later, so these calls must come first.
    addAlertTypes(layout, content);
    addNoTimerAlerts(layout, content);
    addActiveTimerReminder(layout, content);
    addWorkingHours(layout, content);
    addPreviews(layout, content);
    // The stretch keeps the sections at the top when the content is shorter than the viewport.
    layout->addStretch();

    // buildWorkDayRows() needs m_workDays and its layout from addWorkingHours(), and
    // updateVisibility() needs both switches, so these calls follow the sections.
    buildWorkDayRows();
    updateVisibility();
}

// Every control writes its setting on the user's changes only: clicked and activated are not
// emitted by loading.
void AlertsSettingsTab::addAlertTypes(QVBoxLayout* layout, QWidget* content) {
    QGroupBox* types = SettingsFormStyle::section(
        u"Alert Types"_s, u"Choose how you want to be reminded when no timer is running"_s, layout, content);
    auto* typeRows = new QVBoxLayout(types);
    m_useFloatingAlert = switchBox(u"Floating panel alert"_s, u"useFloatingAlert"_s, types);
    m_useToastAlert = switchBox(u"Toast notification"_s, u"useToastAlert"_s, types);
    m_useMenuBarPulsing = switchBox(u"Menu bar icon pulsing"_s, u"useMenuBarPulsing"_s, types);
    typeRows->addWidget(m_useFloatingAlert);
    typeRows->addWidget(m_useToastAlert);
    typeRows->addWidget(m_useMenuBarPulsing);

    // clicked carries the new checked state, which is stored as it is; none of these three
    // switches changes what is shown.
    connect(m_useFloatingAlert, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setUseFloatingAlert(on); });
    connect(m_useToastAlert, &QCheckBox::clicked, this, [this](bool on) { m_settings.setUseToastAlert(on); });
    connect(m_useMenuBarPulsing, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setUseMenuBarPulsing(on); });
}

void AlertsSettingsTab::addNoTimerAlerts(QVBoxLayout* layout, QWidget* content) {
    QGroupBox* noTimer = SettingsFormStyle::section(u"No Timer Alerts"_s, QString(), layout, content);
    QFormLayout* noTimerRows = SettingsFormStyle::formRows(noTimer);
    m_reminderInterval = picker(reminderIntervalChoices(), u"reminderInterval"_s, noTimer);
    m_autoDismiss = picker(autoDismissChoices(), u"autoDismissSeconds"_s, noTimer);
    noTimerRows->addRow(u"Reminder interval"_s, m_reminderInterval);
    noTimerRows->addRow(u"Auto-dismiss after"_s, m_autoDismiss);

    // activated is emitted only for the user's choice, so the refresh restarts only then and not
    // during load().
    connect(m_reminderInterval, &QComboBox::activated, this, [this] {
        m_settings.setTimerReminderInterval(m_reminderInterval->currentData().toInt());
        // The new period applies at once, and one refresh runs now.
        m_refresh.start();
    });
    connect(m_autoDismiss, &QComboBox::activated, this,
            [this] { m_settings.setAlertAutoDismissSeconds(m_autoDismiss->currentData().toInt()); });
}

void AlertsSettingsTab::addActiveTimerReminder(QVBoxLayout* layout, QWidget* content) {
    QGroupBox* active = SettingsFormStyle::section(
        u"Active Timer Reminder"_s, u"Get a brief reminder when a timer is running so you don't forget"_s,
        layout, content);
    auto* activeRows = new QVBoxLayout(active);
    m_showActiveTimerReminder =
        switchBox(u"Show active timer reminder"_s, u"showActiveTimerReminder"_s, active);
    // The interval gets a widget of its own so that updateVisibility() hides its label and combo
    // together while the switch is off.
    m_activeReminderRow = new QWidget(active);
    auto* activeIntervalRow = new QFormLayout(m_activeReminderRow);
    activeIntervalRow->setContentsMargins(0, 0, 0, 0);
    m_activeReminderInterval =
        picker(activeReminderChoices(), u"activeTimerReminderInterval"_s, m_activeReminderRow);
    activeIntervalRow->addRow(u"Reminder interval"_s, m_activeReminderInterval);
    activeRows->addWidget(m_showActiveTimerReminder);
    activeRows->addWidget(m_activeReminderRow);

    // Stores the switch, then shows or hides the interval row to match it.
    connect(m_showActiveTimerReminder, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.setShowActiveTimerReminder(on);
        updateVisibility();
    });
    connect(m_activeReminderInterval, &QComboBox::activated, this, [this] {
        m_settings.setActiveTimerReminderInterval(m_activeReminderInterval->currentData().toInt());
    });
}

void AlertsSettingsTab::addWorkingHours(QVBoxLayout* layout, QWidget* content) {
    QGroupBox* hours = SettingsFormStyle::section(
        u"Working Hours"_s, u"No timer reminders will only appear during configured working hours"_s, layout,
        content);
    auto* hoursRows = new QVBoxLayout(hours);
    m_workingHoursEnabled = switchBox(u"Only remind during working hours"_s, u"workingHoursEnabled"_s, hours);
    // m_workDays holds the day rows; buildWorkDayRows() adds each row to this widget's layout, so
    // the layout must exist before any row is built.
    m_workDays = new QWidget(hours);
    m_workDays->setObjectName(u"workDays"_s);
    auto* dayRows = new QVBoxLayout(m_workDays);
    dayRows->setContentsMargins(0, 0, 0, 0);
    hoursRows->addWidget(m_workingHoursEnabled);
    hoursRows->addWidget(m_workDays);

    // Stores the switch, then shows or hides the day rows to match it.
    connect(m_workingHoursEnabled, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.setWorkingHoursEnabled(on);
        updateVisibility();
    });
}

void AlertsSettingsTab::addPreviews(QVBoxLayout* layout, QWidget* content) {
    QGroupBox* preview = SettingsFormStyle::section(
        u"Preview"_s, u"Test alerts will auto-dismiss after a few seconds"_s, layout, content);
    auto* previewRow = new QHBoxLayout(preview);
    auto* previewAlert = new QPushButton(u"No Timer Alert"_s, preview);
    previewAlert->setObjectName(u"previewNoTimerAlert"_s);
    auto* previewToast = new QPushButton(u"No Timer Toast"_s, preview);
    previewToast->setObjectName(u"previewNoTimerToast"_s);
    auto* previewActive = new QPushButton(u"Active Timer"_s, preview);
    previewActive->setObjectName(u"previewActiveTimer"_s);
    previewRow->addWidget(previewAlert);
    previewRow->addWidget(previewToast);
    previewRow->addWidget(previewActive);
    previewRow->addStretch();

    // Previews show the real windows whatever the switches, the hours and silent mode say; their
    // buttons only close them.
    connect(previewAlert, &QPushButton::clicked, this, [this] {
        // Both callbacks are no-ops, so acting on the preview panel stores nothing.
        m_floatingAlerts.showAlert(
            previewAlertSeconds, [] {}, [](double) {});
    });
    connect(previewToast, &QPushButton::clicked, this,
            [this] { m_toastAlerts.showToast(previewAlertSeconds); });
    connect(previewActive, &QPushButton::clicked, this, [this] {
        m_toastAlerts.showActiveTimerToast(previewTaskName, previewElapsedText, previewActiveTimerSeconds);
    });
}

// Reads every setting into its control with signals blocked, then rebuilds the day rows from the
// stored schedule and reapplies visibility, because no click handler runs during loading to do it.
void AlertsSettingsTab::load() {
    auto setChecked = [](QCheckBox* box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    setChecked(m_useFloatingAlert, m_settings.useFloatingAlert());
    setChecked(m_useToastAlert, m_settings.useToastAlert());
    setChecked(m_useMenuBarPulsing, m_settings.useMenuBarPulsing());
    // An unknown stored value is labelled in seconds for both no-timer pickers and in minutes for
    // the active-reminder picker, matching their choice lists.
    select(m_autoDismiss, m_settings.alertAutoDismissSeconds(), u"seconds"_s);
    select(m_reminderInterval, m_settings.timerReminderInterval(), u"seconds"_s);
    setChecked(m_showActiveTimerReminder, m_settings.showActiveTimerReminder());
    select(m_activeReminderInterval, m_settings.activeTimerReminderInterval(), u"minutes"_s);
    setChecked(m_workingHoursEnabled, m_settings.workingHoursEnabled());
    // Replaces the page's copy as a whole; a day the stored map lacks stays absent here too and
    // takes the fallback in buildWorkDayRows().
    m_schedule = m_settings.workingHoursSchedule();
    buildWorkDayRows();
    updateVisibility();
}

// Linear search over m_rows by weekday index; it returns nullptr for an index that weekdayOrder()
// does not hold.
WorkDayRow* AlertsSettingsTab::workDayRow(int dayIndex) const {
    for (WorkDayRow* row : m_rows) {
        if (row->dayIndex() == dayIndex) {
            return row;
        }
    }
    return nullptr;
}

void AlertsSettingsTab::buildWorkDayRows() {
    // Deletes the old rows right away; a deleted widget also leaves m_workDays' layout, so a
    // rebuild never stacks rows twice.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int day : weekdayOrder()) {
        // A day the stored schedule lacks shows as a working day from 9:00 to 17:00; it is stored
        // once its row is changed.
        auto* row = new WorkDayRow(day, m_schedule.value(day, WorkDaySchedule{}), m_workDays);
        // Each row's change goes to storeDay(), which writes the whole schedule map.
        connect(row, &WorkDayRow::scheduleChanged, this, &AlertsSettingsTab::storeDay);
        m_workDays->layout()->addWidget(row);
        m_rows.append(row);
    }
}

void AlertsSettingsTab::storeDay(int dayIndex, const WorkDaySchedule& schedule) {
    // insert() replaces the day's entry or adds it, for example the first change to a day the
    // stored map lacked. The whole map is then written, so days changed earlier on this page stay
    // stored as well.
    m_schedule.insert(dayIndex, schedule);
    m_settings.setWorkingHoursSchedule(m_schedule);
}

void AlertsSettingsTab::updateVisibility() {
    // Reads the checkboxes' current state, so the result is the same whether that state came from
    // a click or from load().
    m_activeReminderRow->setVisible(m_showActiveTimerReminder->isChecked());
    m_workDays->setVisible(m_workingHoursEnabled->isChecked());
}
