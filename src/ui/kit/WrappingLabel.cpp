/*
 * A QLabel that wraps and paints its text itself: lines, isElided and heightForWidth each lay the
 * text out afresh with WrappedText, and paintEvent draws the resulting lines one line spacing
 * apart. The size hint asks for the text on one line, capped at preferredCharacters average
 * characters, with the height that width needs.
 */
#include "ui/kit/WrappingLabel.h"

#include "ui/kit/WrappedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// The width a label asks for: its text on one line, up to this many average characters.
constexpr int preferredCharacters = 60;
} // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width in the policy, layouts call heightForWidth to size the label for the
    // width they give it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setMaximumLines(int lines) {
    // A negative limit becomes 0, meaning no limit; updateGeometry is needed because the height
    // for a width may change.
    m_maximumLines = std::max(lines, 0);
    updateGeometry();
    update();
}

QStringList WrappingLabel::lines() const {
    return WrappedText::layOut(text(), font(), contentsRect().width(), m_maximumLines).lines;
}

bool WrappingLabel::isElided() const {
    return WrappedText::layOut(text(), font(), contentsRect().width(), m_maximumLines).elided;
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const qsizetype count =
        std::max<qsizetype>(WrappedText::layOut(text(), font(), inner, m_maximumLines).lines.size(), 1);
    return int(count) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // The one-line width rounded up; with an average character of 7 px the hint stops at 420 px
    // plus margins, however long the text.
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    const int width = std::min(natural, metrics.averageCharWidth() * preferredCharacters) + margins.left() +
                      margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // Two average characters wide and one line high, so a layout may squeeze the label far below
    // its hint.
    return {fontMetrics().averageCharWidth() * 2 + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    // Only the horizontal part of the alignment is used; each line is centred vertically in its
    // own band, and the lines always start at the top of the contents.
    const int horizontal = (alignment() & Qt::AlignHorizontal_Mask).toInt();
    const int flags =
        (horizontal != 0 ? horizontal : int(Qt::AlignLeft)) | Qt::AlignVCenter | Qt::TextSingleLine;
    int y = area.top();
    // lines() lays out again at the present contents width, the same width heightForWidth gets
    // from the layout, so the drawn lines fit the height given.
    for (const QString& line : lines()) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), lineHeight), flags, palette(),
                              isEnabled(), line, foregroundRole());
        y += lineHeight;
    }
}
