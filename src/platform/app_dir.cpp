/*
 * Chooses between the executable's folder and a per-user one by path rules: AppDirFor takes the
 * per-user folder only when a configuration directory is given and IsInstalledLayout finds the
 * installed tree. The environment's values come in as arguments, so nothing here reads it.
 */
#include "platform/app_dir.h"

#include <filesystem>

#include "platform/executable_dir.h"

namespace vantiro {
namespace {

std::string LastName(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

}  // namespace

bool IsInstalledLayout(const std::string& executableDir) {
    if (LastName(executableDir) != "bin") return false;
    // For "/usr/bin" the root is "/usr", and the folder looked for is "/usr/share/vantiro".
    const std::string root = DirectoryOf(executableDir);
    if (root.empty()) return false;
    std::error_code error;
    // With an error_code a failed lookup gives false instead of throwing.
    return std::filesystem::is_directory(std::filesystem::path(root) / "share" / "vantiro", error);
}

std::string UserConfigDir(const char* xdgConfigHome, const char* home) {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
    if (home != nullptr && home[0] != '\0') {
        std::string dir = home;
        if (dir.back() != '/') dir += '/';
        return dir + ".config";
    }
    return std::string();
}

std::string AppDirFor(const std::string& executableDir, const std::string& userConfigDir) {
    if (userConfigDir.empty() || !IsInstalledLayout(executableDir)) return executableDir;
    if (userConfigDir.back() == '/') return userConfigDir + "vantiro";
    return userConfigDir + "/vantiro";
}

}  // namespace vantiro
