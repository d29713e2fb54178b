// vantiro.com: the console twin of the windowed vantiro.exe beside it. A
// command prompt finds NAME.com before NAME.exe, and waits for a console
// program where it does not wait for a windowed one; so `vantiro --list-ports`
// typed there, or run by a script, prints into that console and gives the
// script the program's exit status. The twin runs the program of its own
// name with the same arguments and the same standard streams, waits for it
// and ends with its status. It needs nothing but the system.
#include <windows.h>

#include <string>

namespace {

// The command line without the program's name, as the system splits it:
// a quoted name ends at the next quote, an unquoted one at a blank.
const wchar_t* Arguments(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int wmain() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return 1;
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    const size_t dot = self.find_last_of(L'.');
    const std::wstring program = (dot == std::wstring::npos ? self : self.substr(0, dot)) + L".exe";

    std::wstring command = L"\"" + program + L"\"";
    if (const wchar_t* arguments = Arguments(GetCommandLineW()); *arguments)
        command += std::wstring(L" ") + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started)) {
        const std::string text = "vantiro: cannot start vantiro.exe beside this program\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  &written, nullptr);
        return 1;
    }
    CloseHandle(started.hThread);
    // Ctrl+C in the console reaches the program as well; the twin waits for its end.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
