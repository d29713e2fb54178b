/*
 * Tests the choice of the settings folder in steps: first the two variables alone, then the folder
 * layout around an executable, then the whole decision in a real process. The process tests copy
 * the small printer program into a scratch tree, set the environment, start the copy and compare
 * the line it prints with the expected folder. The variables must be set before the start, because
 * the child gets its environment then. On Windows a marker file and APPDATA take the place of the
 * share folder and the XDG variables in the process tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/app_dir.h"
#include "platform/executable_dir.h"
#include "scratch_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "child_process.h"
#endif

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The user's configuration directory from the two variables, as XDG says.

struct ConfigDirCase {
    // Null and "" are separate inputs with the same outcome: an unset and an empty variable are
    // both passed over for the next choice.
    const char* name;
    const char* xdgConfigHome;  // null: unset
    const char* home;           // null: unset
    // Empty when neither variable gives a usable folder.
    const char* expected;
};

void PrintTo(const ConfigDirCase& c, std::ostream* os) {
    *os << c.name;
}

class UserConfigDirFrom : public ::testing::TestWithParam<ConfigDirCase> {};

TEST_P(UserConfigDirFrom, TakesAnAbsoluteXdgConfigHomeElseHome) {
    EXPECT_EQ(UserConfigDir(GetParam().xdgConfigHome, GetParam().home), GetParam().expected);
}

// HomeWithSlash and HomeIsRoot guard the joining: "/home/ann/" must give "/home/ann/.config" and
// "/" must give "/.config", with no doubled slash.
INSTANTIATE_TEST_SUITE_P(
    Variables, UserConfigDirFrom,
    ::testing::Values(ConfigDirCase{"XdgAbsolute", "/srv/cfg", "/home/ann", "/srv/cfg"},
                      ConfigDirCase{"XdgAbsoluteWithoutHome", "/srv/cfg", nullptr, "/srv/cfg"},
                      ConfigDirCase{"XdgRelativeIsIgnored", "cfg", "/home/ann",
                                    "/home/ann/.config"},
                      ConfigDirCase{"XdgEmptyIsIgnored", "", "/home/ann", "/home/ann/.config"},
                      ConfigDirCase{"XdgUnset", nullptr, "/home/ann", "/home/ann/.config"},
                      ConfigDirCase{"HomeWithSlash", nullptr, "/home/ann/", "/home/ann/.config"},
                      ConfigDirCase{"HomeIsRoot", nullptr, "/", "/.config"},
                      ConfigDirCase{"NeitherSet", nullptr, nullptr, ""},
                      ConfigDirCase{"BothEmpty", "", "", ""},
                      ConfigDirCase{"XdgRelativeNoHome", "cfg", nullptr, ""}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Installed or not, told by the folders around the executable.

struct LayoutCase {
    const char* name;
    // Made under the scratch root; the executable's folder is root/exeDir.
    std::function<void(const fs::path& root)> prepare;
    const char* exeDir;
    // True when the executable's folder is named bin and a directory share/vantiro lies beside it;
    // the cases break one of these conditions at a time.
    bool installed;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name << " (" << c.exeDir << ")";
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, InstalledCopiesKeepThingsPerUserOthersBesideThemselves) {
    const LayoutCase& c = GetParam();
    ScratchDir root;
    c.prepare(root.path());
    const std::string exeDir = (root.path() / c.exeDir).string();
    const std::string config = (root.path() / "config").string();

    EXPECT_EQ(IsInstalledLayout(exeDir), c.installed);
    // An installed copy gets the configuration directory with "/vantiro" added, while the others
    // get exeDir back unchanged.
    EXPECT_EQ(AppDirFor(exeDir, config), c.installed ? config + "/vantiro" : exeDir);
    // Without a configuration directory nothing is kept per user.
    EXPECT_EQ(AppDirFor(exeDir, ""), exeDir);
}

void Dirs(const fs::path& root, std::initializer_list<const char*> dirs) {
    // Missing parents are made as well, so "usr/share/vantiro" also brings usr and usr/share, and
    // a parent shared by two entries is no error.
    for (const char* dir : dirs) fs::create_directories(root / dir);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Layout,
    ::testing::Values(
        LayoutCase{"UsrPrefix",
                   [](const fs::path& r) {
                       Dirs(r, {"usr/bin", "usr/share/vantiro"});
                   },
                   "usr/bin", true},
        LayoutCase{"AnyRootWillDo",
                   [](const fs::path& r) {
                       // The prefix lies deep in the tree and has no customary name, so the answer
                       // must come from bin and its neighbour share alone.
                       Dirs(r, {"unpacked/opt/x/bin", "unpacked/opt/x/share/vantiro"});
                   },
                   "unpacked/opt/x/bin", true},
        LayoutCase{"ShareWithoutTheProgramsFolder",
                   [](const fs::path& r) {
                       // A share folder beside bin is common to many programs, so it doesn't count
                       // without vantiro inside it.
                       Dirs(r, {"usr/bin", "usr/share/other"});
                   },
                   "usr/bin", false},
        LayoutCase{"ProgramsFolderIsAFile",
                   [](const fs::path& r) {
                       Dirs(r, {"usr/bin", "usr/share"});
                       // A file holds the name here, so a test for mere existence would wrongly
                       // say installed. Its parent usr/share has to be made first, as a stream
                       // creates no folders.
                       std::ofstream(r / "usr/share/vantiro") << "x";
                   },
                   "usr/bin", false},
        LayoutCase{"BuildFolder",
                   [](const fs::path& r) {
                       // share/vantiro does lie beside build, so it is only the folder's name, not
                       // being bin, that decides this case.
                       Dirs(r, {"build", "share/vantiro"});
                   },
                   "build", false},
        LayoutCase{"FolderOnlyEndsInBin",
                   [](const fs::path& r) {
                       // The name ends in the letters "bin", which would mislead a comparison of
                       // the path's ending; the whole last name has to match.
                       Dirs(r, {"usr/sbin", "usr/share/vantiro"});
                   },
                   "usr/sbin", false},
        LayoutCase{"ShareInsideBinDoesNotCount",
                   [](const fs::path& r) { Dirs(r, {"usr/bin/share/vantiro"}); }, "usr/bin", false}
#ifndef _WIN32
        ,
        LayoutCase{"ProgramsFolderIsALinkToADirectory",
                   [](const fs::path& r) {
                       Dirs(r, {"usr/bin", "usr/share", "elsewhere"});
                       // The check has to follow links: what counts is that usr/share/vantiro
                       // leads to a directory.
                       fs::create_directory_symlink(r / "elsewhere", r / "usr/share/vantiro");
                   },
                   "usr/bin", true}
#endif
        ),
    [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// ---------------------------------------------------------------------------
// The whole decision in a real process: a copy of a small program, placed as
// an installed copy would be, with the variables the desktop would give it.

// Sets or unsets a variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before the change, because the pointer from getenv may not stay
        // valid after setenv. old_ stays empty for a variable that was unset, which differs from
        // one set to "".
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back the earlier state exactly, so a variable that was unset becomes unset again and
    // later tests see the environment they started with.
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time when it was destroyed.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed in
    // this file do.
    const char* name_;
    std::optional<std::string> old_;
};

std::string PasswordHome() {
    // getpwuid gives null when the user has no entry; the result is then "". The text is copied
    // into the returned string, as the entry lies in storage that a later call may overwrite.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// One installed or uninstalled copy and its environment. In the two variables nullopt means unset
// and "" means set but empty, and a leading '@' marks a path under the scratch root.
struct ProcessCase {
    const char* name;
    bool installed;
    // Relative values are taken under the scratch root; absolute ones as they are.
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    // Under the scratch root, or from the password database when null.
    const char* expectedHomeConfig;
};

void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

class InstalledCopy : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(InstalledCopy, TellsWhereItKeepsItsSettings) {
    const ProcessCase& c = GetParam();
    ScratchDir root;
    const fs::path bin = root.path() / "usr" / "bin";
    fs::create_directories(bin);
    if (c.installed) fs::create_directories(root.path() / "usr" / "share" / "vantiro");
    // A copy, not a link: the running program is known by its resolved path.
    const fs::path program = bin / "app_dir_printer";
    // The printer is looked for beside the test program, so the build has to put both in one
    // folder. The copy keeps the file's permissions and so can be executed.
    fs::copy_file(fs::path(ExecutableDir()) / VANTIRO_APP_DIR_PRINTER_FILE_NAME, program);

    // Replaces only a leading '@': "@config" becomes root/config, while "config" goes through as
    // it is, to test a relative value.
    const auto underRoot = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v || v->empty() || v->front() != '@') return v;
        return (root.path() / v->substr(1)).string();
    };
    ScopedVariable xdg("XDG_CONFIG_HOME", underRoot(c.xdgConfigHome));
    ScopedVariable home("HOME", underRoot(c.home));
    ChildProcess child(program.string(), {});
    const std::string said = child.ReadLine();
    // The line is read before the wait. Exit code 0 also shows that the program really started,
    // since a failed execv ends the child with 127.
    EXPECT_EQ(child.CloseInputAndWait(), 0);

    // An uninstalled copy must name its own folder, even with both variables set.
    std::string expected = bin.string();
    if (c.installed)
        expected = c.expectedHomeConfig ? (root.path() / c.expectedHomeConfig).string()
                                        : PasswordHome() + "/.config/vantiro";
    EXPECT_EQ(said, expected);
    // Telling the place makes nothing.
    EXPECT_FALSE(fs::exists(root.path() / "config")) << said;
    // Neither folder was made by the test, so finding one would mean that the child had created
    // it.
    EXPECT_FALSE(fs::exists(root.path() / "home")) << said;
}

// "@name" stands for root/name.
INSTANTIATE_TEST_SUITE_P(
    Environments, InstalledCopy,
    ::testing::Values(
        ProcessCase{"XdgConfigHome", true, "@config", "@home", "config/vantiro"},
        ProcessCase{"RelativeXdgConfigHomeFallsBackToHome", true, "config", "@home",
                    "home/.config/vantiro"},
        ProcessCase{"HomeOnly", true, std::nullopt, "@home", "home/.config/vantiro"},
        ProcessCase{"NoHomeInTheEnvironment", true, std::nullopt, std::nullopt, nullptr},
        ProcessCase{"EmptyHome", true, "", "", nullptr},
        ProcessCase{"NotInstalledIgnoresTheVariables", false, "@config", "@home", nullptr}),
    [](const auto& info) { return info.param.name; });

// A link in a bin folder to a copy elsewhere runs as that copy.
TEST(InstalledCopyLink, IsKnownByTheResolvedExecutable) {
    // The link lies in a complete installed layout and the real file in build. Judged by the link,
    // the answer would be root/config/vantiro; judged by the resolved path, it is root/build.
    ScratchDir root;
    fs::create_directories(root.path() / "usr" / "bin");
    fs::create_directories(root.path() / "usr" / "share" / "vantiro");
    fs::create_directories(root.path() / "build");
    const fs::path program = root.path() / "build" / "app_dir_printer";
    fs::copy_file(fs::path(ExecutableDir()) / VANTIRO_APP_DIR_PRINTER_FILE_NAME, program);
    fs::create_symlink(program, root.path() / "usr" / "bin" / "app_dir_printer");

    ScopedVariable xdg("XDG_CONFIG_HOME", (root.path() / "config").string());
    ChildProcess child((root.path() / "usr" / "bin" / "app_dir_printer").string(), {});
    EXPECT_EQ(child.ReadLine(), (root.path() / "build").string());
    EXPECT_EQ(child.CloseInputAndWait(), 0);
}
#endif

#ifdef _WIN32
// ---------------------------------------------------------------------------
// On Windows the installer's marker beside the executable makes an installed
// copy, which keeps its things in %APPDATA%\Vantiro; a portable folder keeps
// them beside itself wherever it lies.

struct WindowsCase {
    // The portable case has APPDATA set and must ignore it; the installed case without APPDATA
    // must fall back to the program's own folder.
    const char* name;
    bool marker;
    bool appData;                   // APPDATA set, to a folder under the scratch root
    const char* expectedUnderRoot;  // relative to the scratch root
};

void PrintTo(const WindowsCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsCopy : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsCopy, TellsWhereItKeepsItsSettings) {
    const WindowsCase& c = GetParam();
    ScratchDir root;
    const fs::path folder = root.path() / "Vantiro";
    fs::create_directories(folder);
    const fs::path program = folder / VANTIRO_APP_DIR_PRINTER_FILE_NAME;
    fs::copy_file(fs::path(ExecutableDir()) / VANTIRO_APP_DIR_PRINTER_FILE_NAME, program);
    // The temporary stream is closed at the end of the statement, so the marker is on disk before
    // the program runs.
    if (c.marker) std::ofstream(folder / kInstalledMarker) << "installed\n";

    const std::string appData = (root.path() / "appdata").string();
    // A null value removes the variable. The program started below inherits the result.
    SetEnvironmentVariableA("APPDATA", c.appData ? appData.c_str() : nullptr);
    std::string said;
    // The command goes through the command interpreter, so the path is quoted in case it holds
    // spaces. If the start fails, said stays empty and the comparison below fails.
    if (FILE* output = _popen(("\"" + program.string() + "\"").c_str(), "r")) {
        char line[1024] = {};
        // fgets keeps the line end, which is why the loop further down strips it.
        if (std::fgets(line, sizeof line, output)) said = line;
        EXPECT_EQ(_pclose(output), 0);
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    SetEnvironmentVariableA("APPDATA", nullptr);

    // Compared as paths, so that a slash and a backslash count as the same separator.
    EXPECT_EQ(fs::path(said), root.path() / c.expectedUnderRoot);
    // Telling the place makes nothing.
    EXPECT_FALSE(fs::exists(root.path() / "appdata")) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowsCopy,
    ::testing::Values(WindowsCase{"PortableFolder", false, true, "Vantiro"},
                      WindowsCase{"InstalledCopy", true, true, "appdata\\Vantiro"},
                      WindowsCase{"InstalledCopyWithoutAppData", true, false, "Vantiro"}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace
