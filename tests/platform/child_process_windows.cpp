/*
 * Runs a program with CreateProcess, its standard input and output joined to the parent by two
 * pipes. The handles are kept as intptr_t, with -1 for an input already closed. CloseInputAndWait
 * and Kill both wait for the process and set ended_, so the destructor kills only a child that
 * neither has dealt with.
 */
#include <windows.h>

#include <stdexcept>

#include "child_process.h"

namespace vantiro {
namespace {

HANDLE AsHandle(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

intptr_t FromHandle(HANDLE handle) {
    return reinterpret_cast<intptr_t>(handle);
}

// The command line that the child's C runtime splits back into arguments,
// for arguments without quotes or trailing backslashes.
std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    // Quotes keep spaces inside one argument: program p with argument "a b" gives "p" "a b".
    std::string line = "\"" + program + "\"";
    for (const std::string& argument : arguments) line += " \"" + argument + "\"";
    return line;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    // Makes all four pipe ends inheritable; the parent's two are taken back below.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput, input, output, childOutput;
    if (!CreatePipe(&childInput, &input, &inheritable, 0) ||
        !CreatePipe(&output, &childOutput, &inheritable, 0))
        throw std::runtime_error("CreatePipe failed");
    // Only the child's ends go to the child.
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcess takes this text as a writable buffer, hence a named string and data().
    std::string commandLine = CommandLine(program, arguments);
    const bool started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &info);
    CloseHandle(childInput);
    // With the parent's copy of this write end gone, ReadFile fails once the child has ended, and
    // ReadLine returns.
    CloseHandle(childOutput);
    if (!started) throw std::runtime_error("CreateProcess failed for " + program);
    CloseHandle(info.hThread);
    process_ = FromHandle(info.hProcess);
    input_ = FromHandle(input);
    output_ = FromHandle(output);
}

ChildProcess::~ChildProcess() {
    if (!ended_) Kill();
    if (input_ != -1) CloseHandle(AsHandle(input_));
    CloseHandle(AsHandle(output_));
    // Held until now because waiting, killing and reading the exit code all need it.
    CloseHandle(AsHandle(process_));
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    // The child's C runtime may end lines with CR LF.
    while (ReadFile(AsHandle(output_), &c, 1, &got, nullptr) && got == 1 && c != '\n')
        if (c != '\r') line += c;
    return line;
}

int ChildProcess::CloseInputAndWait() {
    CloseHandle(AsHandle(input_));
    // Keeps the destructor from closing the handle again.
    input_ = -1;
    WaitForSingleObject(AsHandle(process_), INFINITE);
    ended_ = true;
    DWORD code = 0;
    GetExitCodeProcess(AsHandle(process_), &code);
    return static_cast<int>(code);
}

void ChildProcess::Kill() {
    TerminateProcess(AsHandle(process_), 9);
    WaitForSingleObject(AsHandle(process_), INFINITE);
    ended_ = true;
}

}  // namespace vantiro
