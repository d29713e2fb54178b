#pragma once

#include <cstddef>

namespace vantiro::soak {

// Bytes the process holds allocated on its heap right now: the allocator's
// own figure, or the sanitizer's when it has replaced the allocator.
std::size_t HeapInUse();

}  // namespace vantiro::soak
