#pragma once

#include <QStringList>

// Where the Chromium-family browsers (Chromium, Chrome, Brave, Edge, Vivaldi, Opera) keep their
// configuration: one folder per browser, holding its profiles ("Default", "Profile 1", ...) or being
// one (Opera's), with the "DevToolsActivePort" file of a browser started with a debugging port. The
// one list that the session-file reader and the DevTools source both use.
namespace chromiumbrowserfolders {
// The usual folders under $XDG_CONFIG_HOME, then those of the snap and Flatpak packages.
QStringList all();
} // namespace chromiumbrowserfolders
