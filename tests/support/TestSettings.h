#pragma once

#include "core/SettingsFileService.h"

#include <QTemporaryDir>

namespace detail {
// The first base of TestSettings, so that the folder is made before the store opens its file and
// removed after the store has gone.
struct TestSettingsFolder {
    QTemporaryDir folder;
};
} // namespace detail

// A settings store of its own for one test: "Pendlow.conf" (fileName()) in a temporary folder that
// goes with it.
class TestSettings : private detail::TestSettingsFolder, public SettingsFileService {
public:
    TestSettings();

    // Puts a link to /dev/null in the file's place, as a user's dotfiles may: from then on the file
    // cannot be read or written, and what is written is kept for the session alone.
    void linkToNullDevice();
};
