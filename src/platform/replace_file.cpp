#include "platform/replace_file.h"

#include <random>
#include <vector>

#include "platform/temporary_names.h"

namespace vantiro {
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes) {
    // A save killed halfway leaves its fresh file; without this every such
    // save would leave one more.
    RemoveLeftoverTemporaries(path);
    // Names nobody can foresee, so nobody can plant something under all of
    // them; one that is taken all the same is skipped.
    std::random_device entropy;
    std::vector<std::string> names;
    for (int attempt = 0; attempt < 16; ++attempt) names.push_back(TemporaryName(path, entropy()));
    return ReplaceFileContents(path, bytes, names);
}

}  // namespace vantiro
