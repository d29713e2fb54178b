/*
 * Makes the whole folder chain through std::filesystem.
 */
#include <filesystem>

#include "platform/make_directories.h"

namespace vantiro {
bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code error;
    // The outcome is judged by is_directory below, so a folder that already exists counts as
    // success.
    std::filesystem::create_directories(dir, error);
    return std::filesystem::is_directory(dir, error);
}

}  // namespace vantiro
