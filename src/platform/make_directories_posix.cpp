#include <sys/stat.h>

#include <cerrno>

#include "platform/make_directories.h"

namespace vantiro {
namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    if (IsDirectory(dir)) return true;
    // Each prefix ending before a separator, then the whole path; a name that
    // exists and is no directory fails at the next mkdir below it.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string prefix = dir.substr(0, slash);
        if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), 0700) != 0 &&
            errno != EEXIST)
            return false;
        if (slash == std::string::npos) break;
    }
    return IsDirectory(dir);
}

}  // namespace vantiro
