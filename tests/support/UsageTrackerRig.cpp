/*
 * Both public constructors forward to a private one, which makes its own folder and store only
 * when it is given none.
 */
#include "UsageTrackerRig.h"

UsageTrackerRig::UsageTrackerRig(const SettingsStore& settings)
    : UsageTrackerRig(settings, nullptr) {}

UsageTrackerRig::UsageTrackerRig(const SettingsStore& settings, AppUsageStorageService& storage)
    : UsageTrackerRig(settings, &storage) {}

// Members are built in declaration order, so m_folder exists before m_ownStorage takes its path.
UsageTrackerRig::UsageTrackerRig(const SettingsStore& settings, AppUsageStorageService* given)
    : m_folder(given ? nullptr : std::make_unique<QTemporaryDir>())
    , m_ownStorage(given ? nullptr : std::make_unique<AppUsageStorageService>(m_folder->path()))
    , storage(given ? *given : *m_ownStorage)
    , privacy(settings)
    , titleCapture(front, settings, privacy)
    , service(storage, front, idle, titleCapture, settings) {}
