#include <cstdio>
#include <random>
#include <vector>

#include "platform/replace_file.h"

namespace vantiro {
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes) {
    // Names nobody can foresee, so nobody can plant something under all of
    // them; one that is taken all the same is skipped.
    std::random_device entropy;
    std::vector<std::string> names;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
        names.push_back(path + suffix);
    }
    return ReplaceFileContents(path, bytes, names);
}

}  // namespace vantiro
