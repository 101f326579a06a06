#pragma once

#include <QString>

// What the popover says while the secret store could not be read at the last configuration load
// (AppState::keychainAccess), in the timer's box and in the planning alike: the keyring is locked (the
// user cancelled its unlock prompt) and what to do, or there is no Secret Service at all.
struct KeyringAccessText {
    static inline const QString lockedTitle = QStringLiteral("Keyring Locked");
    static inline const QString unavailableTitle = QStringLiteral("No Keyring");
    static inline const QString unavailableHint =
        QStringLiteral("No Secret Service is running, so Pendlow cannot read its tokens.");

    // "Unlock the keyring to load your <what>; Pendlow asks again when this window opens."
    static QString unlockHint(const QString& what) {
        return QStringLiteral(
                   "Unlock the keyring to load your %1; Pendlow asks again when this window opens.")
            .arg(what);
    }
};
