/*
 * Replaces a file's content on Windows through a fresh file moved over the old one. The first free
 * name from the caller's list is created, written, flushed and closed, then moved onto the path.
 * Where creating it fails for any reason but a taken name, the existing file is overwritten
 * instead. Leftovers are deleted by a separate function.
 */
#include <windows.h>

#include <string>

#include "platform/replace_file.h"
#include "platform/temporary_names.h"

namespace vantiro {
namespace {

bool WriteAll(HANDLE file, std::span<const uint8_t> bytes) {
    DWORD written = 0;
    // The cast keeps the low 32 bits: of 4 GiB plus 5 bytes only 5 are written, and the comparison
    // gives false.
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool WriteInPlace(const std::string& path, std::span<const uint8_t> bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // SetEndOfFile cuts at the file pointer, which WriteAll left just past the new bytes: 4 bytes
    // over an old 10 leave 4.
    bool ok = WriteAll(file, bytes) && SetEndOfFile(file) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

}  // namespace

// A save in progress holds its fresh file open without sharing it, so
// DeleteFile cannot take it from under that save.
void RemoveLeftoverTemporaries(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    // The separator stays in dir because the search returns bare names, which need it put back in
    // front.
    const std::string dir = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string fileName = path.substr(dir.size());
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path + ".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (!(found.dwFileAttributes & notPlain) && IsTemporaryNameFor(found.cFileName, fileName))
            DeleteFileA((dir + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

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
        // The handle shares nothing, so it has to be closed before the move can open the file.
        ok = ok && MoveFileExA(tempPath.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok) DeleteFileA(tempPath.c_str());
        return ok;
    }
    return false;
}

}  // namespace vantiro
