#pragma once

#include <QLabel>

// A plain-text label that wraps its text to its width like WrappedText: between words, and inside a
// word (a long path or address) where the word alone is wider than the label. With a limit on the
// lines, the last one is cut with an ellipsis; text() stays the whole text. Its height follows its
// width (height for width), as a word-wrapping QLabel's does.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    // 0 (the default): as many lines as the text needs.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }

    // The lines as drawn at the present width, and whether text was left out.
    QStringList lines() const;
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumLines = 0;
};
