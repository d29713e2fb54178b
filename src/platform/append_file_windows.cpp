/*
 * Opens or creates the file, refuses links and folders, cuts it at keep, writes and flushes; ok
 * skips the steps after a failure, and the handle is closed either way.
 */
#include <windows.h>

#include "platform/append_file.h"

namespace vantiro {

bool AppendToFile(const std::string& path, uint64_t keep, std::span<const uint8_t> bytes) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link at path is opened as itself and
    // refused below, never followed.
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(file, &info) &&
              !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(keep);
    // SetEndOfFile cuts at the file pointer, so the pointer must move to keep first; the write
    // then starts there.
    ok = ok && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    DWORD written = 0;
    ok = ok && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file);
    // CloseHandle stands first so that it runs even when ok is already false.
    ok = CloseHandle(file) && ok;
    return ok;
}

}  // namespace vantiro
