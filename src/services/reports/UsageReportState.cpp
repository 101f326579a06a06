/*
 * Holds the report page's state (the selected date, the available days, the selected day's
 * summary, a loading flag and an error text) and fills it through the UsageDaySource. Every setter
 * except the summary's emits its signal only on a change; the summary's setter emits on every set.
 * Loads can overlap. Each takes a ticket from a counter, m_datesTicket for the list and
 * m_summaryTicket for the summary, and a load whose ticket is no longer the latest drops its
 * result. selectDate, refresh and deleteSelected start their coroutines through runDetached, each
 * with its own failure message.
 */
#include "services/reports/UsageReportState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "services/reports/ReportDate.h"
#include "services/reports/UsageDaySource.h"
#include "services/usage/UsageDay.h"

#include <QLocale>

namespace {
QDate today() {
    return usageday::of(Clock::now());
}
} // namespace

UsageReportState::UsageReportState(UsageDaySource& loader, QObject* parent)
    : QObject(parent)
    , m_loader(loader)
    , m_selectedDate(today()) {}

UsageReportState::~UsageReportState() = default;

void UsageReportState::setSelectedDate(QDate day) {
    setIfChanged(m_selectedDate, day, this, &UsageReportState::selectedDateChanged);
}

void UsageReportState::setAvailableDates(const QList<QDate>& days) {
    setIfChanged(m_availableDates, days, this, &UsageReportState::availableDatesChanged);
}

void UsageReportState::setSelectedSummary(std::optional<DailyUsageSummary> summary) {
    m_selectedSummary = std::move(summary);
    Q_EMIT selectedSummaryChanged();
}

void UsageReportState::setIsLoading(bool loading) {
    setIfChanged(m_isLoading, loading, this, &UsageReportState::isLoadingChanged);
}

void UsageReportState::setErrorText(const QString& text) {
    setIfChanged(m_errorText, text, this, &UsageReportState::errorTextChanged);
}

QCoro::Task<> UsageReportState::appear() {
    // The list is loaded first, then today is selected and its summary loaded.
    co_await owned(this, loadAvailableDates());
    const QDate day = today();
    setSelectedDate(day);
    co_await loadSummary(day);
}

QCoro::Task<> UsageReportState::loadAvailableDates() {
    const quint64 ticket = ++m_datesTicket;
    Attempt<QList<QDate>> listed = co_await attempt(this, m_loader.availableDates());
    // A listing failure is logged and treated as an empty list, and today is still added below.
    if (!listed) {
        Log::warning(QStringLiteral("The stored usage days cannot be listed: ") + listed.description(),
                     Log::Category::storage);
    }
    // A newer listing started meanwhile, so this result is dropped. The warning above has already
    // been logged.
    if (ticket != m_datesTicket) {
        co_return;
    }
    QList<QDate> days = listed ? std::move(listed).value() : QList<QDate>();
    const QDate now = today();
    // Today is always listed, first, even before it has a file.
    if (!days.contains(now)) {
        days.prepend(now);
    }
    setAvailableDates(days);
}

QCoro::Task<> UsageReportState::loadSummary(QDate day) {
    const quint64 ticket = ++m_summaryTicket;
    setIsLoading(true);
    std::optional<DailyUsageSummary> summary = co_await owned(this, m_loader.loadDay(day));
    // A newer load or delete has taken over, so this summary is dropped and the loading flag is
    // left for the newer one to clear.
    if (ticket != m_summaryTicket) {
        co_return;
    }
    setSelectedSummary(std::move(summary));
    setIsLoading(false);
}

QCoro::Task<> UsageReportState::deleteSelectedDay() {
    const QDate day = m_selectedDate;
    // Taking a summary ticket makes any load still running drop its result.
    const quint64 ticket = ++m_summaryTicket;
    setErrorText({});
    setIsLoading(true);
    const Attempt<void> deleted = co_await attempt(this, m_loader.deleteDay(day));
    if (!deleted) {
        const QString text = QStringLiteral("The usage data for %1 could not be deleted: %2")
                                 .arg(reportdate::longText(day), deleted.description());
        Log::warning(text, Log::Category::storage);
        setErrorText(text);
        // The flag is cleared only if no newer summary load has taken over.
        if (ticket == m_summaryTicket) {
            setIsLoading(false);
        }
        co_return;
    }
    // The list is reloaded after the delete, so the deleted day is not shown while storage no
    // longer lists it.
    co_await owned(this, loadAvailableDates());
    if (ticket == m_summaryTicket) {
        setSelectedSummary(std::nullopt);
    }
    if (m_availableDates.isEmpty()) {
        if (ticket == m_summaryTicket) {
            setIsLoading(false);
        }
        co_return;
    }
    // A day the user picked while the delete ran stays picked.
    if (ticket != m_summaryTicket) {
        co_return;
    }
    // The first listed day is today whenever the stored list lacked it.
    const QDate first = m_availableDates.first();
    setSelectedDate(first);
    co_await loadSummary(first);
}

void UsageReportState::selectDate(QDate day) {
    setSelectedDate(day);
    // The selection changes at once, and the summary follows when its load ends.
    runDetached(loadSummary(day), QStringLiteral("Loading a usage day failed"), Log::Category::storage);
}

void UsageReportState::refresh() {
    // The state is a parameter rather than a capture, so it lives in the coroutine frame after the
    // lambda object is gone.
    auto work = [](UsageReportState* state) -> QCoro::Task<> {
        co_await owned(state, state->loadAvailableDates());
        // The date is read after the list has loaded, so a date picked meanwhile is the one
        // loaded.
        co_await state->loadSummary(state->selectedDate());
    };
    runDetached(work(this), QStringLiteral("Refreshing the usage report failed"), Log::Category::storage);
}

void UsageReportState::deleteSelected() {
    runDetached(deleteSelectedDay(), QStringLiteral("Deleting a usage day failed"), Log::Category::storage);
}
