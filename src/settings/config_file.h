#pragma once

#include <string>

#include "settings/settings_record.h"

namespace vantiro {
// "Vantiro.cfg" inside appDir.
std::string ConfigPath(const std::string& appDir);

// Reads the configuration file into savedSettings (the defaults when there is
// no readable file) and derives activeSettings from it. savedSettings keeps
// exactly what was read, out-of-range values included, so that they go back
// into the file unchanged; only activeSettings is brought into range. The
// caller opens the port afterwards. A file that is not 24 bytes, or whose
// values had to be brought into range, is named in `note`, when given, for
// the user: otherwise a damaged file would change the settings without a
// word; "" when the file is whole or missing.
void LoadConfig(const std::string& appDir, SettingsRecord& savedSettings,
                LineSettings& activeSettings, std::string* note = nullptr);

// Writes savedSettings as the 24 bytes of the configuration file, making
// appDir first if it is missing. False when the directory could not be made
// or the file could not be written completely; the old file is then left as
// it was, and `why`, when given, holds the system's reason. Loading never
// makes the directory: a missing one holds no file.
bool SaveConfig(const std::string& appDir, const SettingsRecord& savedSettings,
                std::string* why = nullptr);

}  // namespace vantiro
