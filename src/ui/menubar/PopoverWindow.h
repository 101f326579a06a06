#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QSize>
#include <QWidget>

class AppState;
class FloatingAlerts;
class MenuBarView;
class ToastAlerts;
class SettingsFileService;

// The popover: a frameless popup window holding MenuBarView, 340 wide and as high as the view asks
// (MenuBarView::popoverHeight(): the setting "popoverHeight"); it follows every change of the
// setting, as the resize handle writes it. It hangs from the tray item (below it when the item is in the
// upper half of the screen, above it otherwise), kept within the screen's available area, and closes on a
// click outside it or Escape.
//
// Showing it hides the tooltips other programs show (a panel's tooltip of the tray item stays up
// otherwise, as the popup's pointer grab keeps the pointer's leaving from the panel) and marks the popover
// visible in AppState, restarts the periodic refresh (which refreshes at once), closes the floating
// reminder panel and the no-timer toast and withdraws the no-timer notification (whose bubble the
// popover would cover); hiding it marks it hidden.
//
// Like any popup it holds the pointer and the keyboard while shown, except while the keyring may be
// asking the user (setKeyringAsking): the keyring's unlock prompt, which opening the popover can bring
// up, takes the keyboard only when no one else holds it. Meanwhile neither a click outside (not ours to
// see) nor the prompt taking the keyboard (which makes Qt close every popup) closes the popover; once
// the keyring has its answer, the popover takes the pointer and the keyboard back, showing what the
// refresh then loads. Escape and the tray item still close it.
class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    // A click on the tray item that closes the popover (as a click outside it) must not open it again.
    static constexpr int reopenGuardMs = 300;

    PopoverWindow(AppState& appState, SettingsFileService& settings, ToastAlerts& toastAlerts,
                  FloatingAlerts& floatingAlerts, QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // The window's place for an anchor (the tray item's area, in screen coordinates) within a
    // screen's available area: centred under the anchor, or over it when the anchor lies in the lower
    // half, then moved (and if need be shortened) to fit.
    static QRect placement(const QRect& anchor, const QSize& size, const QRect& available);

    MenuBarView* content() const { return m_content; }
    QSize preferredSize() const;

    // Shows the popover hanging from the anchor (screen coordinates), or moves it there when shown.
    void showAt(const QRect& anchor);
    // A click on the tray item: hides a shown popover, shows a hidden one at the anchor.
    void toggleAt(const QRect& anchor);
    // Whether a read waits on the keyring (SecretStore::isAsking, which the popover observes from its
    // start), which may be showing its unlock prompt: the popover lets go of the pointer and the
    // keyboard meanwhile.
    void setKeyringAsking(bool asking);
    // Whether the popover holds the pointer and the keyboard now.
    bool holdsInput() const { return m_holdsInput; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPlacement();
    void hideOnRequest();
    void onSettingChanged(const QString& key);
    // Grabs the pointer and the keyboard while shown, unless the keyring is asking.
    void applyGrab();

    AppState& m_appState;
    SettingsFileService& m_settings;
    ToastAlerts& m_toastAlerts;
    FloatingAlerts& m_floatingAlerts;
    MenuBarView* m_content;
    QRect m_anchor;
    int m_height;
    QElapsedTimer m_sinceHidden;
    bool m_hidingOnRequest = false;
    bool m_keyringAsking = false;
    bool m_holdsInput = false;
    int m_grabRetries = 0;
};
