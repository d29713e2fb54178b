#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vantiro {
// The names a replacement gives its fresh file: the file's own name, a dot,
// eight lowercase hex digits and ".tmp". A save cut short by a crash or a
// kill leaves one behind; the next save knows its own by this pattern.
inline std::string TemporaryName(const std::string& path, uint32_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(number));
    return path + suffix;
}

// Whether `name`, an entry of the file's directory, is one of the fresh
// files for the file named `fileName` there.
inline bool IsTemporaryNameFor(std::string_view name, std::string_view fileName) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() != fileName.size() + 1 + 8 + kEnd.size()) return false;
    if (!name.starts_with(fileName) || !name.ends_with(kEnd)) return false;
    if (name[fileName.size()] != '.') return false;
    for (const char c : name.substr(fileName.size() + 1, 8))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Removes what earlier saves of the file at path left behind: entries of its
// directory with a fresh-file name of its own that are plain files of this
// user and that no save is writing at the moment. Anything else, a link
// above all, is left alone; so is anything that cannot be removed.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace vantiro
