// A named mutex in the session's namespace; the system discards it when the
// last handle to it goes, that is when the process that holds it ends,
// however it ends. Only "already exists" refuses.
#include <windows.h>

#include "platform/single_instance.h"

namespace vantiro {
// The mutex keeps no record: a refused copy cannot say which copy runs.
bool SingleInstanceGuard::Acquire(const char* name, const std::string&) {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;  // 183
    if (exists) {
        // A refused copy's handle would keep the mutex alive after the first
        // copy ends, and so refuse a later copy while none runs.
        CloseHandle(mutex);
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(mutex);
    return true;
}

// Never closed: the first copy holds the mutex until its process ends.
SingleInstanceGuard::~SingleInstanceGuard() = default;

}  // namespace vantiro
