#pragma once

#include <string>

namespace vantiro {
// The directory that holds the program's settings file and where COMn entries
// are looked for, without a trailing separator. A copy installed on Linux
// keeps them per user, in $XDG_CONFIG_HOME/vantiro (~/.config/vantiro by
// default), one installed on Windows in %APPDATA%\Vantiro; any other copy
// keeps them beside its executable.
std::string AppDir();

// On Windows, the file the installer puts beside the executable: its
// presence makes the copy an installed one.
inline constexpr const char* kInstalledMarker = "installed-copy.txt";

// True when the executable's folder is named "bin" and its sibling
// share/vantiro is a directory: the layout of an installed copy, wherever its
// root lies (a package unpacked into any folder counts).
bool IsInstalledLayout(const std::string& executableDir);

// The user's configuration directory as XDG defines it: xdgConfigHome when it
// is an absolute path, else home + "/.config"; "" when neither gives one.
// Either may be null.
std::string UserConfigDir(const char* xdgConfigHome, const char* home);

// AppDir's decision for an executable in executableDir, with the user's
// configuration directory given. Without a configuration directory an
// installed copy keeps things beside itself, as any other copy does.
std::string AppDirFor(const std::string& executableDir, const std::string& userConfigDir);

}  // namespace vantiro
