#pragma once

#include <string>

namespace vantiro {
// Makes dir and any missing folder above it. Folders made here are private
// to the user (0700 on POSIX, as the XDG base directories ask); folders that
// exist keep their mode. True when dir is a directory afterwards.
bool MakeDirectories(const std::string& dir);

}  // namespace vantiro
