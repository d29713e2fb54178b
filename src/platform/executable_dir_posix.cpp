/*
 * Reads the executable's path from /proc/self/exe, or gives "." when that fails.
 */
#include <unistd.h>

#include <climits>

#include "platform/executable_dir.h"

namespace vantiro {
std::string ExecutableDir() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    // readlink writes no terminating null, so length bounds the string.
    return DirectoryOf(std::string(path, static_cast<size_t>(length)));
}

}  // namespace vantiro
