#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantiro {
// A lock file's contents in the two forms programs write: the pid in ASCII,
// padded to ten places as lockdev and minicom write it, or as 4 binary bytes.
inline std::string AsciiLock(long pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    return text;
}

inline std::string BinaryLock(int32_t pid) {
    return std::string(reinterpret_cast<const char*>(&pid), sizeof pid);
}

// What a file holds, "(none)" when there is no such file.
inline std::string FileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)";
}

}  // namespace vantiro
