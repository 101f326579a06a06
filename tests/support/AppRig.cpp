/*
 * Builds PendlowApp instances over the rig's fakes, passing most of them by reference and the
 * alerts and updates by pointer, so every app must die before the rig.
 */
#include "support/AppRig.h"

#include "app/PendlowApp.h"

// The update service gets the rig's settings. They are declared before updates, so they are
// constructed first.
AppRig::AppRig(UpdateService::UpdaterFactory updaterFactory)
    : updates(settings, std::move(updaterFactory)) {}

AppRig::~AppRig() = default;

std::unique_ptr<PendlowApp> AppRig::makeApp() {
    return makeApp(notifications);
}

std::unique_ptr<PendlowApp> AppRig::makeApp(Notifier& notifier) {
    return std::make_unique<PendlowApp>(PendlowApp::Services{.keychainService = keychain,
                                                             .clickUpAPI = clickUp,
                                                             .settingsStore = settings,
                                                             .notificationService = notifier,
                                                             .toastAlerts = &toasts,
                                                             .floatingAlerts = &panels,
                                                             .updateService = &updates});
}
