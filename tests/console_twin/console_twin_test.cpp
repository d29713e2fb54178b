// vantiro.com runs the windowed program of its name beside it with the same
// arguments and standard streams, and ends with its status.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string out;
    DWORD status = 0;
};

// Runs command (its program first) with standard output and error into a pipe.
Outcome RunProgram(const fs::path& program, std::wstring command) {
    // The pipe's handles are made inheritable because the child can only use a standard handle
    // that it inherits.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Only the write end is for the child, so the read end is taken back out of inheritance.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    Outcome run;
    // CreateProcessW may write into the command line, so it gets the buffer of this function's own
    // copy of the string.
    const BOOL ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                   nullptr, nullptr, &startup, &started);
    // ReadFile reports the end of the pipe only once every write handle is closed. With this copy
    // left open the loop below would never end, even after a failed start.
    CloseHandle(writeEnd);
    EXPECT_TRUE(ok) << "cannot start " << program.string();
    char chunk[512];
    DWORD got = 0;
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads it, and
    // would never exit.
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.out.append(chunk, got);
    CloseHandle(readEnd);
    if (ok) {
        WaitForSingleObject(started.hProcess, 30000);
        GetExitCodeProcess(started.hProcess, &run.status);
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
    return run;
}

class ConsoleTwin : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder =
            fs::temp_directory_path() / ("vantiro-twin-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder);
        fs::copy_file(CONSOLE_TWIN, folder / "panel.com", fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

TEST_F(ConsoleTwin, RunsItsWindowedNamesakeWithTheArgumentsAndEndsWithItsStatus) {
    fs::copy_file(WINDOWED_STANDIN, folder / "panel.exe", fs::copy_options::overwrite_existing);
    // The quotes group the last argument and are gone when it arrives. The leading 7 is both the
    // first line echoed and the exit status.
    const Outcome run =
        RunProgram(folder / "panel.com", L"panel.com 7 --list-ports \"COM3=socket://[::1]:4001\"");
    EXPECT_EQ(run.out, "7\n--list-ports\nCOM3=socket://[::1]:4001\n");
    EXPECT_EQ(run.status, 7u);
    EXPECT_EQ(RunProgram(folder / "panel.com", L"\"panel.com\"").status, 0u);
}

TEST_F(ConsoleTwin, WithoutItsNamesakeSaysSoAndFails) {
    // SetUp copies only panel.com, so there is no panel.exe to start here.
    const Outcome run = RunProgram(folder / "panel.com", L"panel.com --help");
    EXPECT_NE(run.out.find("cannot start vantiro.exe"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1u);
}

}  // namespace
