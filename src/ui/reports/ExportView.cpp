/*
 * Shows a window-modal dialog for exporting one day's summary. It has a segmented format picker, a
 * read-only preview, a Copy All button with timed "Copied!" feedback, quick-copy buttons, and an
 * OpenAI summary section. Each text is produced from the same ActivityGrouping export of
 * m_summary. The AI section is driven by three pieces of state: m_isOpenAIConfigured,
 * m_isGeneratingAISummary, and the optional summary or error. Every change to them goes through
 * updateAISection(). The configuration is asked for once, on the first show, and the section
 * starts in its not-configured form until the answer arrives.
 */
#include "ui/reports/ExportView.h"

#include "core/DetachedTask.h"
#include "core/Error.h"
#include "services/openai/AISummaryClient.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/kit/WrappingLabel.h"
#include "ui/reports/QuickCopyButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 12;
constexpr int formatPickerWidth = 250;

// Returns one of two fixed colours, depending on whether the palette is dark.
QColor purple(const QPalette& palette) {
    return PopoverStyle::isDark(palette) ? QColor(0xbf, 0x5a, 0xf2) : QColor(0xaf, 0x52, 0xde);
}

QLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& color,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(PopoverStyle::font(size, weight));
    PopoverStyle::setTextColor(label, color);
    return label;
}

// The layout is created without a parent; the caller sets it on a widget or nests it in another
// layout.
QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A filled push button that keeps its fill, a little faded, while it is disabled.
QString filledButtonStyle(const QColor& fill) {
    QColor faded = fill;
    // The disabled rule reuses the fill at 60% opacity and keeps white text.
    faded.setAlphaF(0.6f);
    // The disabled rule comes after the base sheet, so it wins for a disabled button. HexArgb
    // keeps the alpha in the colour string.
    return PopoverStyle::filledButtonStyleSheet(fill) +
           u"QPushButton:disabled { background: %1; color: white; }"_s.arg(faded.name(QColor::HexArgb));
}

QString segmentStyle(const QPalette& palette, bool first, bool last) {
    const QString border = PopoverStyle::separator(palette).name(QColor::HexArgb);
    // The markers are filled in order: %1 background, %2 text, %3 border, %4 checked fill, %5 left
    // radius, %6 right radius, %7 extra. With three formats, the radii are 6/0, then 0/0, then
    // 0/6. Every segment after the first drops its left border so that neighbours share a single
    // line.
    return u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 6px;"
           " border-top-left-radius: %5px; border-bottom-left-radius: %5px;"
           " border-top-right-radius: %6px; border-bottom-right-radius: %6px; %7 }"
           "QPushButton:checked { background: %4; color: white; }"_s.arg(
               PopoverStyle::controlBackground(palette).name(QColor::HexArgb),
               PopoverStyle::primaryText(palette).name(QColor::HexArgb), border,
               PopoverStyle::accent(palette).name(QColor::HexArgb), QString::number(first ? 6 : 0),
               QString::number(last ? 6 : 0), first ? QString() : u"border-left: none;"_s);
}
} // namespace

ExportView::ExportView(DailyUsageSummary summary, AISummaryClient& openAI, const ActivityGrouping& grouping,
                       QWidget* parent)
    : QDialog(parent)
    , m_summary(std::move(summary))
    , m_openAI(openAI)
    , m_export(grouping) {
    // The dialog frees itself when closed and blocks only its parent window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(u"Export"_s);
    setSizeGripEnabled(true);
    resize(640, 640);

    // Each successful Copy All restarts this single-shot timer. When it fires, the button goes
    // back to "Copy All".
    m_copyAllFeedback.setSingleShot(true);
    m_copyAllFeedback.setInterval(copyAllFeedbackMs);
    connect(&m_copyAllFeedback, &QTimer::timeout, this, [this] {
        m_showCopiedFeedback = false;
        updateCopyAll();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->setSpacing(16);
    auto padded = [this](QWidget* content) {
        return PopoverStyle::padded(content, horizontalPadding, 0, 0, this);
    };
    // buildHeader() must run before updatePreview() and updateCopyAll(), because it creates
    // m_formats and m_copyAll.
    layout->addWidget(padded(buildHeader()));
    layout->addWidget(PopoverStyle::divider(this));

    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFont(PopoverStyle::monospacedFont(11));
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setStyleSheet(
        u"QPlainTextEdit { background: %1; color: %2; border-radius: 8px; padding: 6px; }"_s.arg(
            palette().color(QPalette::Base).name(QColor::HexArgb),
            palette().color(QPalette::Text).name(QColor::HexArgb)));
    // The preview takes all the spare height.
    layout->addWidget(padded(m_preview), 1);

    layout->addWidget(padded(buildQuickCopy()));
    layout->addWidget(PopoverStyle::divider(this));
    layout->addWidget(padded(buildAISection()));

    // The three calls bring the freshly built widgets in line with the initial state: preview
    // text, the Copy All label, and the not-configured notice.
    updatePreview();
    updateCopyAll();
    updateAISection();
}

ExportView::~ExportView() = default;

QWidget* ExportView::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = row(8);
    header->setLayout(layout);
    layout->addWidget(
        textLabel(u"Export Format:"_s, 12, QFont::Normal, PopoverStyle::secondaryText(palette()), header));

    auto* picker = new QWidget(header);
    picker->setAccessibleName(u"Format"_s);
    picker->setFixedWidth(formatPickerWidth);
    auto* segments = row(0);
    picker->setLayout(segments);
    m_formats = new QButtonGroup(this);
    // An exclusive group keeps exactly one format checked.
    m_formats->setExclusive(true);
    const QList<ExportFormat>& formats = allExportFormats();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        auto* segment = new QPushButton(exportFormatLabel(formats[i]), picker);
        segment->setCheckable(true);
        // autoDefault is off so that Enter in the dialog never presses a segment.
        segment->setAutoDefault(false);
        segment->setFont(PopoverStyle::font(12));
        segment->setCursor(Qt::PointingHandCursor);
        // Only the first and last segments get rounded outer corners.
        segment->setStyleSheet(segmentStyle(palette(), i == 0, i == formats.size() - 1));
        segment->setChecked(formats[i] == m_exportFormat);
        // The button id is the format's integer value. formatButton() finds a segment by it, and
        // idClicked converts it back.
        m_formats->addButton(segment, int(formats[i]));
        // Equal stretches split the picker's fixed 250 pixels evenly among the formats.
        segments->addWidget(segment, 1);
    }
    connect(m_formats, &QButtonGroup::idClicked, this,
            [this](int id) { setExportFormat(static_cast<ExportFormat>(id)); });
    layout->addWidget(picker);
    layout->addStretch(1);

    m_copyAll = new QPushButton(header);
    m_copyAll->setAutoDefault(false);
    m_copyAll->setFont(PopoverStyle::font(12));
    m_copyAll->setCursor(Qt::PointingHandCursor);
    const int symbol = PopoverStyle::symbolSize(12, this);
    m_copyAll->setIconSize(QSize(symbol, symbol));
    m_copyAll->setStyleSheet(filledButtonStyle(PopoverStyle::accent(palette())));
    connect(m_copyAll, &QPushButton::clicked, this, &ExportView::copyAll);
    layout->addWidget(m_copyAll);
    return header;
}

QWidget* ExportView::buildQuickCopy() {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        textLabel(u"Quick Copy"_s, 12, QFont::DemiBold, PopoverStyle::secondaryText(palette()), section));
    auto* buttons = row(12);
    const auto put = [this](const QString& text) { return putOnClipboard(text); };
    // Each content function is called only when its button is used, so it always copies from the
    // current m_summary.
    const QList<std::pair<QString, QuickCopyButton::Content>> copies{
        {u"Timeline Only"_s, [this] { return m_export.timelineText(m_summary); }},
        {u"Tasks Only"_s, [this] { return m_export.byTaskText(m_summary); }},
        {u"Summary Only"_s, [this] { return m_export.summaryText(m_summary); }}};
    for (const auto& [title, content] : copies) {
        auto* button = new QuickCopyButton(title, content, put, section);
        // Buttons are keyed by title for quickCopyButton(). Duplicate titles would replace one
        // another in the map.
        m_quickCopies.insert(title, button);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return section;
}

QWidget* ExportView::buildAISection() {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(buildAITitle(section));
    // Both forms are always built; updateAISection() shows exactly one of them.
    layout->addWidget(buildAINotConfigured(section));

    m_configured = new QWidget(section);
    auto* configured = new QVBoxLayout(m_configured);
    configured->setContentsMargins(0, 0, 0, 0);
    configured->setSpacing(8);
    configured->addLayout(buildAIActions(m_configured));
    configured->addWidget(buildAIError(m_configured));
    configured->addWidget(buildAISummaryView(m_configured));
    layout->addWidget(m_configured);
    return section;
}

QHBoxLayout* ExportView::buildAITitle(QWidget* section) {
    auto* title = row(4);
    title->addWidget(PopoverStyle::symbolLabel(u"sparkles"_s, 12, purple(palette()), section));
    title->addWidget(
        textLabel(u"AI Summary"_s, 12, QFont::DemiBold, PopoverStyle::secondaryText(palette()), section));
    title->addStretch(1);
    return title;
}

QWidget* ExportView::buildAINotConfigured(QWidget* section) {
    m_notConfigured = new QWidget(section);
    auto* notice = row(4);
    m_notConfigured->setLayout(notice);
    notice->addWidget(PopoverStyle::symbolLabel(u"dialog-warning"_s, 12, std::nullopt, m_notConfigured));
    auto* message = textLabel(u"Configure OpenAI API key in Settings > AI to use this feature"_s, 11,
                              QFont::Normal, PopoverStyle::secondaryText(palette()), m_notConfigured);
    message->setWordWrap(true);
    notice->addWidget(message, 1);
    return m_notConfigured;
}

QHBoxLayout* ExportView::buildAIActions(QWidget* configured) {
    auto* actions = row(12);
    actions->addWidget(buildGenerateButton(configured));
    m_copyAISummary = new QuickCopyButton(
        u"Copy AI Summary"_s, [this] { return m_aiSummary.value_or(QString()); },
        [this](const QString& text) { return putOnClipboard(text); }, configured);
    m_quickCopies.insert(m_copyAISummary->title(), m_copyAISummary);
    actions->addWidget(m_copyAISummary);
    actions->addStretch(1);
    return actions;
}

QPushButton* ExportView::buildGenerateButton(QWidget* configured) {
    m_generate = new QPushButton(configured);
    m_generate->setAutoDefault(false);
    m_generate->setCursor(Qt::PointingHandCursor);
    m_generate->setStyleSheet(filledButtonStyle(purple(palette())));
    auto* label = new QHBoxLayout(m_generate);
    label->setContentsMargins(10, 6, 10, 6);
    label->setSpacing(4);
    m_generateSymbol = PopoverStyle::symbolLabel(u"sparkles"_s, 11, QColor(Qt::white), m_generate);
    // The spinner scales with the symbol: a symbol size of 20 gives 20*6/10+4 = 16.
    m_generateProgress = new ProgressIndicator(PopoverStyle::symbolSize(11, this) * 6 / 10 + 4, m_generate);
    m_generateText = textLabel(QString(), 11, QFont::Normal, QColor(Qt::white), m_generate);
    for (QWidget* part : {static_cast<QWidget*>(m_generateSymbol), static_cast<QWidget*>(m_generateProgress),
                          static_cast<QWidget*>(m_generateText)}) {
        // Clicks pass through the label parts to the button beneath them.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(part);
    }
    connect(m_generate, &QPushButton::clicked, this, &ExportView::generateAISummary);
    return m_generate;
}

QWidget* ExportView::buildAIError(QWidget* configured) {
    m_errorRow = new QWidget(configured);
    auto* error = row(4);
    m_errorRow->setLayout(error);
    error->addWidget(PopoverStyle::symbolLabel(u"dialog-error"_s, 11, std::nullopt, m_errorRow), 0,
                     Qt::AlignTop);
    // Wrapped inside a word where one word is wider than the row (a server's message may be one
    // unbroken run), so the whole message shows up to its end, cut mark included.
    m_errorText = new WrappingLabel(QString(), m_errorRow);
    m_errorText->setFont(PopoverStyle::font(11));
    PopoverStyle::setTextColor(m_errorText, PopoverStyle::red(palette()));
    m_errorText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    error->addWidget(m_errorText, 1);
    return m_errorRow;
}

QPlainTextEdit* ExportView::buildAISummaryView(QWidget* configured) {
    m_summaryView = new QPlainTextEdit(configured);
    m_summaryView->setReadOnly(true);
    m_summaryView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_summaryView->setFont(PopoverStyle::font(11));
    m_summaryView->setFrameShape(QFrame::NoFrame);
    // The view is capped at 120 pixels tall; a longer summary scrolls inside it.
    m_summaryView->setMaximumHeight(120);
    // A run without blanks (a pasted address, a model gone astray) wraps anywhere rather than being
    // laid out as one endless line.
    m_summaryView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_summaryView->setStyleSheet(
        u"QPlainTextEdit { background: %1; color: %2; border-radius: 6px; padding: 8px; }"_s.arg(
            PopoverStyle::withAlpha(purple(palette()), 0.1).name(QColor::HexArgb),
            palette().color(QPalette::Text).name(QColor::HexArgb)));
    return m_summaryView;
}

void ExportView::setExportFormat(ExportFormat format) {
    // The segment is checked even when the format has not changed, so a call from code also
    // updates the picker. A missing button is skipped.
    if (QAbstractButton* button = formatButton(format)) {
        button->setChecked(true);
    }
    // An unchanged format skips re-rendering the preview.
    if (format == m_exportFormat) {
        return;
    }
    m_exportFormat = format;
    updatePreview();
}

QString ExportView::exportText() const {
    return m_export.exportText(m_exportFormat, m_summary);
}

void ExportView::copyAll() {
    // A click while "Copied!" is showing does nothing. So does a failed clipboard write, which
    // shows no feedback.
    if (m_showCopiedFeedback || !putOnClipboard(exportText())) {
        return;
    }
    m_showCopiedFeedback = true;
    updateCopyAll();
    m_copyAllFeedback.start();
}

void ExportView::generateAISummary() {
    // A request already in flight blocks a second one.
    if (m_isGeneratingAISummary) {
        return;
    }
    m_isGeneratingAISummary = true;
    // The old error is cleared while any earlier summary stays visible until the new outcome
    // arrives.
    m_aiError.reset();
    updateAISection();
    requestSummary();
}

void ExportView::requestSummary() {
    // The AI always receives the Markdown export of the whole summary, whatever format is picked.
    QString report = m_export.exportText(ExportFormat::markdown, m_summary);
    whenDone(
        m_openAI.summarize(std::move(report)), this,
        [this](QString summary) { showSummaryOutcome(std::move(summary), std::nullopt); },
        [this](const QString& failure) { showSummaryOutcome(std::nullopt, failure); });
}

void ExportView::showSummaryOutcome(std::optional<QString> summary, std::optional<QString> failure) {
    // A success keeps any earlier error cleared. A failure keeps the previous summary on view
    // alongside the error.
    if (summary) {
        m_aiSummary = std::move(summary);
    } else {
        m_aiError = std::move(failure);
    }
    m_isGeneratingAISummary = false;
    updateAISection();
    // This is emitted on both success and failure.
    Q_EMIT aiSummaryFinished();
}

void ExportView::checkConfiguration() {
    // A failed check is only logged; m_isOpenAIConfigured keeps its previous value.
    whenDone(
        m_openAI.isConfigured(), this,
        [this](bool configured) {
            m_isOpenAIConfigured = configured;
            updateAISection();
            Q_EMIT openAIConfigurationChecked(configured);
        },
        loggedAs(u"Checking the OpenAI key failed"_s, Log::Category::ui));
}

void ExportView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag limits the check to the first show, not every time the dialog is shown again.
    if (!m_configurationAsked) {
        m_configurationAsked = true;
        checkConfiguration();
    }
}

bool ExportView::putOnClipboard(const QString& text) {
    // The return value reports whether the clipboard accepted the text; copyAll() shows feedback
    // only on success.
    return m_clipboard->putText(text);
}

void ExportView::updatePreview() {
    m_preview->setPlainText(exportText());
}

void ExportView::updateCopyAll() {
    const QColor white(Qt::white);
    m_copyAll->setText(m_showCopiedFeedback ? u"Copied!"_s : u"Copy All"_s);
    m_copyAll->setIcon(QIcon(
        PopoverStyle::symbol(m_showCopiedFeedback ? u"object-select"_s : u"edit-copy"_s, 12, this, white)));
    // Disabling during the feedback keeps the faded fill from filledButtonStyle().
    m_copyAll->setEnabled(!m_showCopiedFeedback);
}

void ExportView::updateAISection() {
    m_notConfigured->setVisible(!m_isOpenAIConfigured);
    m_configured->setVisible(m_isOpenAIConfigured);
    m_generate->setEnabled(!m_isGeneratingAISummary);
    m_generateSymbol->setVisible(!m_isGeneratingAISummary);
    m_generateProgress->setVisible(m_isGeneratingAISummary);
    m_generateText->setText(m_isGeneratingAISummary ? u"Generating..."_s : u"Generate AI Summary"_s);
    // The label is a layout of its own inside the button, which the button's size hint does not see.
    m_generate->layout()->activate();
    // The button is fixed to its inner layout's hint, so it resizes when the label switches
    // between "Generate AI Summary" and "Generating...".
    m_generate->setFixedSize(m_generate->layout()->sizeHint());
    m_copyAISummary->setVisible(m_aiSummary.has_value());
    m_errorRow->setVisible(m_aiError.has_value());
    m_errorText->setText(m_aiError.value_or(QString()));
    m_summaryView->setVisible(m_aiSummary.has_value());
    // Setting the text only when it differs avoids resetting the reader's selection and scroll
    // position on every update.
    if (m_aiSummary && m_summaryView->toPlainText() != *m_aiSummary) {
        m_summaryView->setPlainText(*m_aiSummary);
    }
}

QAbstractButton* ExportView::formatButton(ExportFormat format) const {
    // This returns null when no segment has that format's id.
    return m_formats->button(int(format));
}

QuickCopyButton* ExportView::quickCopyButton(const QString& title) const {
    // An unknown title yields null.
    return m_quickCopies.value(title);
}

QString ExportView::generateButtonText() const {
    return m_generateText->text();
}
