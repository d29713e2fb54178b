/*
 * Asks the allocator for its count of used bytes, through the address sanitizer's interface where
 * Clang's or GCC's macros announce it, else through glibc's mallinfo2.
 */
#include "heap_meter.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTIRO_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTIRO_SOAK_ASAN 1
#endif

#ifdef VANTIRO_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace vantiro::soak {

std::size_t HeapInUse() {
#ifdef VANTIRO_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace vantiro::soak
