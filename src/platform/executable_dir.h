#pragma once

#include <string>

namespace vantiro {
// The directory that holds the running executable, without a trailing
// separator (a root directory keeps its separator).
std::string ExecutableDir();

// The directory part of a full path, by the same rule.
std::string DirectoryOf(const std::string& path);

}  // namespace vantiro
