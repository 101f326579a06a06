#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class SettingsStore;

// The confirmation that stands before a tab's buttons after a successful save, shown by `flash()` for
// two seconds (a second flash restarts the two seconds). What it says is decided here, for every tab
// alike, from the settings store at that moment: "Saved" with a green check-mark disc when what was
// written is on disk; "Kept for this session only" with an orange exclamation disc while the store
// keeps values in memory alone because the settings file could not be written
// (SettingsStore::saveFailure, whose reason is its tooltip and stands in the red line above the
// window's tabs).
class SavedConfirmation : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 2000;
    static inline const QString savedText = QStringLiteral("Saved");
    static inline const QString keptText = QStringLiteral("Kept for this session only");

    explicit SavedConfirmation(const SettingsStore& settings, QWidget* parent = nullptr);

    void flash();
    // Hides the label at once (the tab was hidden or saves again).
    void dismiss();

    // What the confirmation says (savedText or keptText), shown or not.
    QString text() const;
    // Whether it says the save reached the disk.
    bool isSaved() const { return m_saved; }

private:
    void showOutcome(bool saved, const QString& reason);

    const SettingsStore& m_settings;
    QTimer* m_timer;
    QLabel* m_icon;
    QLabel* m_text;
    bool m_saved = true;
};
