#include <windows.h>

#include <cstdio>

#include "platform/starters_console.h"

namespace vantiro {
namespace {

DWORD TypeOf(HANDLE stream) {
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
    return GetFileType(stream);
}

bool ToFileOrPipe(HANDLE stream) {
    const DWORD type = TypeOf(stream);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A file, a pipe, or a device such as NUL: somewhere the starter chose, which
// the console must not take over. A console's own handle answers
// GetConsoleMode only once the program is joined to that console.
bool LeadsElsewhere(HANDLE stream) {
    DWORD mode = 0;
    return ToFileOrPipe(stream) ||
           (TypeOf(stream) == FILE_TYPE_CHAR && !GetConsoleMode(stream, &mode));
}

}  // namespace

void UseStartersConsole() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (ToFileOrPipe(output) && ToFileOrPipe(error)) return;
    // Started from the desktop, there is no console to join.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!LeadsElsewhere(output)) std::freopen("CONOUT$", "w", stdout);
    if (!LeadsElsewhere(error)) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace vantiro
