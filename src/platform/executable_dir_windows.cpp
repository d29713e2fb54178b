/*
 * Asks Windows for the running program's path, with "." as the fallback.
 */
#include <windows.h>

#include "platform/executable_dir.h"

namespace vantiro {
std::string ExecutableDir() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short.
    if (length == 0 || length >= MAX_PATH) return ".";
    return DirectoryOf(std::string(path, length));
}

}  // namespace vantiro
