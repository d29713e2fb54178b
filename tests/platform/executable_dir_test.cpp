/*
 * Tests cutting a path down to its directory, and finding the directory of the running program.
 * The first part is pure text work, so POSIX and Windows paths are tried on every platform. The
 * second has no fixed answer to compare with, so it looks for the test program's own file in the
 * directory returned.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/executable_dir.h"

using namespace vantiro;

namespace {

struct DirectoryCase {
    const char* name;
    const char* path;
    const char* directory;
};

// The name only: a path's backslashes would garble the test lists that ctest
// reads.
void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectoryOfPath : public ::testing::TestWithParam<DirectoryCase> {};

// A separator that ends a root belongs to the root: "C:\Vantiro.exe" gives "C:\", but
// "ab\Vantiro.exe" gives "ab", since a drive is one letter and a colon. A bare name has no
// directory and gives "".
TEST_P(DirectoryOfPath, DropsTheLastNameAndItsSeparatorButARootKeepsIt) {
    EXPECT_EQ(DirectoryOf(GetParam().path), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DirectoryOfPath,
    ::testing::Values(DirectoryCase{"PosixPath", "/opt/vantiro/bin/vantiro", "/opt/vantiro/bin"},
                      DirectoryCase{"PosixRoot", "/vantiro", "/"},
                      DirectoryCase{"WindowsPath", "C:\\Program Files\\Vantiro\\Vantiro.exe",
                                    "C:\\Program Files\\Vantiro"},
                      DirectoryCase{"WindowsRoot", "C:\\Vantiro.exe", "C:\\"},
                      DirectoryCase{"WindowsRootWithSlash", "D:/Vantiro.exe", "D:/"},
                      DirectoryCase{"MixedSeparatorsLastWins", "C:\\tools/vantiro\\Vantiro.exe",
                                    "C:\\tools/vantiro"},
                      DirectoryCase{"SlashAfterBackslash", "C:\\tools\\vantiro/Vantiro.exe",
                                    "C:\\tools\\vantiro"},
                      DirectoryCase{"TwoLetterFolderIsNoDrive", "ab\\Vantiro.exe", "ab"},
                      DirectoryCase{"UncShare", "\\\\server\\share\\Vantiro.exe",
                                    "\\\\server\\share"},
                      DirectoryCase{"BareName", "Vantiro.exe", ""}, DirectoryCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

// The directory holds the test program itself, which is named by the build.
TEST(ExecutableDir, IsTheDirectoryOfTheRunningProgram) {
    const std::string dir = ExecutableDir();
    // Stops here when empty, because back() below needs at least one character.
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(dir) /
                                                 VANTIRO_TEST_PROGRAM_FILE_NAME))
        << dir;
    // Holds as long as the tests don't run from a root folder, which would keep its separator.
    EXPECT_NE(dir.back(), '/');
    EXPECT_NE(dir.back(), '\\');
}

}  // namespace
