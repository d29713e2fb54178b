// Stands in for the windowed vantiro.exe behind its console twin: a program
// with no console of its own that writes its arguments, one a line, to its
// standard output and ends with the status its first argument names.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        char line[512];
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line, nullptr, nullptr);
        text += std::string(line, length > 0 ? static_cast<size_t>(length - 1) : 0) + "\n";
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
    return argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 0;
}
