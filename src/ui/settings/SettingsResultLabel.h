#pragma once

#include <QWidget>

class QLabel;
class WrappingLabel;

// The outcome line of a settings action (a connection test, a login, a failed save): a green
// check-mark disc and the message in green on success, a red cross disc and the message in red on
// failure, in the caption font, the message wrapped in a box of `lines` lines, two unless told
// otherwise (inside a word where one word is wider than the line; cut with an ellipsis beyond the last
// line); with `lines` 0, in as many lines as the message needs at the line's width (a line of its own
// in a vertical layout). Hidden until the first `show...` call; `clear()` hides it.
class SettingsResultLabel : public QWidget {
    Q_OBJECT

public:
    explicit SettingsResultLabel(QWidget* parent = nullptr, int lines = 2);

    void showSuccess(const QString& message);
    void showFailure(const QString& message);
    void showResult(bool success, const QString& message);
    void clear();

    // What the line shows now: empty while hidden.
    QString message() const;
    bool isSuccess() const { return m_success; }

private:
    QLabel* m_icon;
    WrappingLabel* m_text;
    bool m_success = false;
};
