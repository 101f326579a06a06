#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class SavedConfirmation;
class SettingsFileService;
class SettingsPage;
class SettingsWindow;

// Shows the page alone in the settings window, given the settings store when there is one (the window
// then shows the store's read and save failures above its tabs), checked to open at 500 x 500 (its
// narrowest), for the life of the window returned, which gives the page back to its owner as it goes.
std::shared_ptr<SettingsWindow> showPageInSettingsWindow(SettingsPage* page,
                                                         SettingsFileService* settings = nullptr);

// What keeps the page's save confirmation from saying `text` whole inside the shown window, one line
// per fault: hidden, another text, its text cut (narrower than it needs), out of the window, or a
// fault of the window's layout (LayoutProblems; a line edit's own clear button aside). Empty when it
// shows whole.
QStringList confirmationNotWhole(const QWidget& window, const SavedConfirmation& confirmation,
                                 const QString& text);

// The text of the red line above the window's tabs (the settings file's failures); empty while hidden.
QString fileFailureShown(const SettingsWindow& window);

// What is wrong with what a page says after a Save whose values the store could only keep for the
// session (its file cannot be written), one line per fault: the confirmation saying anything but
// "Kept for this session only", in green, without the store's reason as its tooltip, or not whole in
// the window; the red line above the tabs not giving the store's reason. Empty when all is said.
QStringList keptForTheSessionNotSaid(const SettingsWindow& window, const SavedConfirmation& confirmation,
                                     const SettingsFileService& settings);
