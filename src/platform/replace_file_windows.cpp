#include <windows.h>

#include "platform/replace_file.h"

namespace vantiro {
namespace {

bool WriteAll(HANDLE file, std::span<const uint8_t> bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool WriteInPlace(const std::string& path, std::span<const uint8_t> bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, bytes) && SetEndOfFile(file) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes,
                         std::span<const std::string> temporaryNames) {
    for (const std::string& tempPath : temporaryNames) {
        // CREATE_NEW never opens what is there already, a link included.
        const HANDLE file = CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return WriteInPlace(path, bytes);
        }
        bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
        ok = CloseHandle(file) && ok;
        ok = ok && MoveFileExA(tempPath.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok) DeleteFileA(tempPath.c_str());
        return ok;
    }
    return false;
}

}  // namespace vantiro
