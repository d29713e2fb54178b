#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantiro {
// Cuts the file at path to its first keep bytes, appends bytes after them in
// one write and has both on the disk before it returns, so that a record
// appended here is either whole or, after a crash mid-write, a torn tail
// that the next append cuts off. A missing file is made, private to the
// user. A link at path is never followed: a record log is kept where it
// was made, not wherever a planted link points. False on any failure,
// errno then saying why on POSIX.
bool AppendToFile(const std::string& path, uint64_t keep, std::span<const uint8_t> bytes);

}  // namespace vantiro
