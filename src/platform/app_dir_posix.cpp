#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/app_dir.h"
#include "platform/executable_dir.h"

namespace vantiro {
namespace {

// $HOME, or the password database's entry when it is unset or empty (a
// service or a sanitised environment may start the program without it).
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::string();
    return found->pw_dir;
}

}  // namespace

std::string AppDir() {
    const std::string home = HomeDirectory();
    return AppDirFor(ExecutableDir(), UserConfigDir(std::getenv("XDG_CONFIG_HOME"), home.c_str()));
}

}  // namespace vantiro
