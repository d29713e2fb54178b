// "--help" and "--version" as a user types them: they print, need no display
// and end with 0; what else is on the line is named on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_run.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace {

struct ProcessCase {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;  // the first lines on standard output
    std::string errors;              // all of standard error
};

// A failure names the row, not the case's raw bytes.
void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineProcess : public ::testing::TestWithParam<ProcessCase> {};

// With no display at all: a program that made a window would fail here.
TEST_P(CommandLineProcess, PrintsAndEndsWithZero) {
    const ProcessCase& c = GetParam();
    ScratchDir scratch;
    const std::filesystem::path runtimeDir = scratch.path() / "runtime";
    std::filesystem::create_directory(runtimeDir);
    std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
    const ProgramRun run =
        RunProgram(VANTIRO_PATH, c.arguments, Headless(runtimeDir), scratch.path() / "errors");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_GE(run.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(run.lines[i], c.lines[i]);
    EXPECT_EQ(run.errors, c.errors);
    if (c.arguments.front() == "--help") {
        std::string text;
        for (const std::string& line : run.lines) text += line + "\n";
        for (const char* option :
             {"--help", "--version", "--list-ports", "--trace FILE", "--record FILE"})
            EXPECT_NE(text.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineProcess,
    ::testing::Values(ProcessCase{"Help", {"--help"}, {"Usage: vantiro [OPTION]..."}, ""},
                      ProcessCase{"Version", {"--version"}, {"vantiro " VANTIRO_VERSION}, ""},
                      ProcessCase{"VersionWinsOverTheRest",
                                  {"--version", "--list-ports", "-reverse"},
                                  {"vantiro " VANTIRO_VERSION},
                                  "vantiro: ignored: -reverse\n"},
                      ProcessCase{"HelpNamesWhatItIgnores",
                                  {"--help", "-platform", "nosuch"},
                                  {"Usage: vantiro [OPTION]..."},
                                  "vantiro: ignored: -platform nosuch\n"}),
    CaseName{});

// An option that has lost its value stops the start before any window, with
// one line and status 1; a headless start would say it has no display instead.
TEST(CommandLineProcess, AnOptionWithoutItsValueEndsWithOneLineAndStatusOne) {
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--network-port"},
         "vantiro: --network-port needs its value: --network-port COMn=ADDRESS\n"},
        {{"--trace", "--trend"},
         "vantiro: --trace needs its value: --trace FILE; --trend is an option, not its value "
         "(--trace=--trend makes it the value)\n"},
        {{"-reverse", "--record="},
         "vantiro: ignored: -reverse\nvantiro: --record needs its value: --record FILE\n"},
    };
    for (const auto& c : cases) {
        ScratchDir scratch;
        const std::filesystem::path runtimeDir = scratch.path() / "runtime";
        std::filesystem::create_directory(runtimeDir);
        std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
        const ProgramRun run =
            RunProgram(VANTIRO_PATH, c.arguments, Headless(runtimeDir), scratch.path() / "errors");
        EXPECT_EQ(run.exitCode, 1) << c.errors;
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_TRUE(run.lines.empty()) << c.errors;
    }
}

}  // namespace
