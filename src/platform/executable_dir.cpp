#include "platform/executable_dir.h"

namespace vantiro {
std::string DirectoryOf(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    if (last == std::string::npos) return std::string();
    // "/" and "C:\" stay whole: a root keeps its separator.
    if (last == 0 || (last == 2 && path[1] == ':')) return path.substr(0, last + 1);
    return path.substr(0, last);
}

}  // namespace vantiro
