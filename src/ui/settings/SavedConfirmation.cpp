/*
 * Shows the result of the last save for durationMs, read from the settings store when flash() is
 * called. A single-shot timer hides the widget, and a second flash restarts that timer. dismiss()
 * stops the timer as well as hiding, so an earlier timeout cannot hide a later flash.
 */
#include "ui/settings/SavedConfirmation.h"

#include "core/SettingsStore.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/settings/SettingsGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

SavedConfirmation::SavedConfirmation(const SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_timer(new QTimer(this))
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("savedConfirmation"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_icon->setObjectName(QStringLiteral("savedIcon"));
    m_text->setObjectName(QStringLiteral("savedText"));
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    // Starts in the saved state, so text() and isSaved() have values before the first flash.
    showOutcome(true, QString());
    m_timer->setSingleShot(true);
    m_timer->setInterval(durationMs);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void SavedConfirmation::flash() {
    const std::optional<QString> failure = m_settings.saveFailure();
    // A save failure in the store gives the kept text, an orange exclamation disc and the failure
    // reason as tooltip; no failure gives the saved text and an empty tooltip.
    showOutcome(!failure, failure.value_or(QString()));
    show();
    m_timer->start();
}

void SavedConfirmation::dismiss() {
    m_timer->stop();
    hide();
}

QString SavedConfirmation::text() const {
    return m_text->text();
}

void SavedConfirmation::showOutcome(bool saved, const QString& reason) {
    m_saved = saved;
    const QColor color = saved ? PopoverStyle::green(palette()) : PopoverStyle::orange(palette());
    const int size = PopoverStyle::pixelSize(13);
    const qreal dpr = devicePixelRatioF();
    m_icon->setPixmap(saved ? SettingsGlyphs::checkmarkDisc(size, color, dpr)
                            : SettingsGlyphs::exclamationDisc(size, color, dpr));
    m_text->setText(saved ? savedText : keptText);
    // Only this label's palette is changed, so the colour applies to its text alone.
    QPalette colored = m_text->palette();
    colored.setColor(QPalette::WindowText, color);
    m_text->setPalette(colored);
    setToolTip(reason);
}
