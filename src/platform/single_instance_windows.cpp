// A named mutex in the session's namespace; the system discards it when the
// process ends. Only "already exists" refuses.
#include <windows.h>

#include "platform/single_instance.h"

namespace vantiro {
bool SingleInstanceGuard::Acquire(const char* name) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;  // 183
    handle_ = reinterpret_cast<intptr_t>(mutex);
    return !exists;
}

SingleInstanceGuard::~SingleInstanceGuard() = default;  // held until the process ends

}  // namespace vantiro
