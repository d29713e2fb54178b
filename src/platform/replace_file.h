#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantiro {
// Gives the file at path exactly these bytes, so that a crash or a full disk
// leaves either the old content or the new one behind, never a cut-off file.
// The new content goes to a fresh file beside the old one and is renamed over
// it; only when the directory takes no new file is the existing file
// overwritten in place. False on any failure, errno then saying why on
// POSIX. A crash between the two steps leaves the fresh file behind; the
// next replacement removes it.
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes);

// The same, with the names tried for the fresh file given instead of drawn at
// random, and nothing left over from earlier replacements removed. A name that is already taken, by
// a file, a directory or a link, is never opened: the next one is tried, and when all are taken
// nothing is written.
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes,
                         std::span<const std::string> temporaryNames);

}  // namespace vantiro
