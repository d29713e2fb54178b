#include <windows.h>

#include "platform/app_dir.h"
#include "platform/executable_dir.h"

namespace vantiro {
namespace {

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// %APPDATA%, "" when the environment has none.
std::string RoamingAppData() {
    char dir[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("APPDATA", dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(dir, length);
}

}  // namespace

// The installer leaves its marker beside the executable it installs, and the
// uninstaller takes it away; a copy without it (the portable folder,
// wherever it was unpacked or copied) keeps everything beside itself.
std::string AppDir() {
    const std::string executableDir = ExecutableDir();
    if (!IsFile(executableDir + "\\" + kInstalledMarker)) return executableDir;
    const std::string appData = RoamingAppData();
    if (appData.empty()) return executableDir;
    return appData + "\\Vantiro";
}

}  // namespace vantiro
