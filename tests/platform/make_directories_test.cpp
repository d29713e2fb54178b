/*
 * Tests that MakeDirectories creates just the missing folders of a path, private to the user, and
 * leaves existing ones as they were. Each case prepares a scratch directory and names the path to
 * make; the test lists the folders before and after the call and compares the difference with the
 * expected set. Outside Windows the call runs in a child process, so that a case can give up root
 * rights without affecting the tests that follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "platform/make_directories.h"
#include "scratch_dir.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// Gives up root, whom a read-only folder would not stop. The groups and the group id go first,
// since after setuid the process may no longer change them. Exit code 2 is neither of the codes
// the test expects, so a failure here can't pass for a result.
void AsUnprivilegedUser() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
}

// lstat looks at the name itself and doesn't follow a link. A path that can't be read gives 0,
// which fails the comparison with 0700.
mode_t ModeOf(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

// For the cases that need no change of user.
void AsItIs() {}

struct MakeCase {
    const char* name;
    // Prepares the scratch directory and returns the directory to make.
    std::function<fs::path(const fs::path& scratch)> prepare;
    // Runs in the child process just before the call; not used on Windows.
    std::function<void()> inChild;
    // The expected result, which is true as well when the directory was there already.
    bool made;
    // Folders the call must have made, relative to the scratch directory.
    std::set<std::string> newFolders;
};

void PrintTo(const MakeCase& c, std::ostream* os) {
    *os << c.name;
}

class MakingDirectories : public ::testing::TestWithParam<MakeCase> {};

// Every folder under the scratch directory, by its relative name.
std::set<std::string> Folders(const fs::path& scratch) {
    std::set<std::string> folders;
    // The iterator doesn't enter linked folders and the links themselves are left out, so a folder
    // reached through a link is listed once, under its real place. generic_string gives forward
    // slashes on every platform, as the expected names have.
    for (const auto& entry : fs::recursive_directory_iterator(scratch))
        if (entry.is_directory() && !entry.is_symlink())
            folders.insert(fs::relative(entry.path(), scratch).generic_string());
    return folders;
}

TEST_P(MakingDirectories, MakesWhatIsMissingPrivateAndLeavesTheRestAlone) {
    const MakeCase& c = GetParam();
    ScratchDir scratch;
    // Searchable by everyone: some cases run as an unprivileged user.
    fs::permissions(scratch.path(), fs::perms(0755));
    const fs::path dir = c.prepare(scratch.path());
    // Taken after the preparation and before the call, so that the case's own folders don't count
    // as made.
    const std::set<std::string> before = Folders(scratch.path());
#ifndef _WIN32
    std::map<std::string, mode_t> modesBefore;
    for (const std::string& folder : before) modesBefore[folder] = ModeOf(scratch.path() / folder);
#endif

#ifdef _WIN32
    EXPECT_EQ(MakeDirectories(dir.string()), c.made);
#else
    // The folders made by the child stay on disk for the checks below, while its umask and user
    // end with it. With umask 022 a folder made with mode 0777 would come out as 0755, so 0700
    // can't arise by chance.
    EXPECT_EXIT(
        {
            umask(022);
            c.inChild();
            std::_Exit(MakeDirectories(dir.string()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(c.made ? 0 : 1), "");
#endif

    fs::permissions(scratch.path(), fs::perms::owner_all, fs::perm_options::add);
    std::set<std::string> made;
    for (const std::string& folder : Folders(scratch.path()))
        if (!before.count(folder)) made.insert(folder);
    // The sets must be equal, so one folder too many fails the test just as a missing one does.
    EXPECT_EQ(made, c.newFolders);
#ifndef _WIN32
    // Made folders are the user's alone; the others keep their modes.
    for (const std::string& folder : c.newFolders)
        EXPECT_EQ(ModeOf(scratch.path() / folder), 0700u) << folder;
    for (const auto& [folder, mode] : modesBefore)
        EXPECT_EQ(ModeOf(scratch.path() / folder), mode) << folder;
#endif
}

// Puts a file where a folder is wanted and returns its path, so that a case can ask for the file's
// name itself or for a folder below it.
fs::path WithFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "in the way";
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Places, MakingDirectories,
    ::testing::Values(MakeCase{"Exists",
                               [](const fs::path& s) {
                                   fs::create_directories(s / "config/vantiro");
                                   // Set outright, because the mode from create_directories
                                   // depends on the umask. The check for unchanged modes then
                                   // shows that an existing folder isn't narrowed to 0700.
                                   fs::permissions(s / "config", fs::perms(0755));
                                   fs::permissions(s / "config/vantiro", fs::perms(0755));
                                   return s / "config/vantiro";
                               },
                               AsItIs,
                               true,
                               {}},
                      MakeCase{"LastFolderMissing",
                               [](const fs::path& s) {
                                   // Only the last folder is new, so vantiro must get 0700 while
                                   // config keeps its 0755.
                                   fs::create_directory(s / "config");
                                   fs::permissions(s / "config", fs::perms(0755));
                                   return s / "config/vantiro";
                               },
                               AsItIs,
                               true,
                               {"config/vantiro"}},
                      MakeCase{"SeveralFoldersMissing",
                               [](const fs::path& s) { return s / "home/.config/vantiro"; },
                               AsItIs,
                               true,
                               {"home", "home/.config", "home/.config/vantiro"}},
                      MakeCase{"TrailingSeparator",
                               [](const fs::path& s) { return fs::path(s.string() + "/a/b/"); },
                               AsItIs,
                               true,
                               {"a", "a/b"}},
                      MakeCase{"DoubledSeparator",
                               [](const fs::path& s) { return fs::path(s.string() + "/a//b"); },
                               AsItIs,
                               true,
                               {"a", "a/b"}},
                      MakeCase{"FileInTheWay",
                               [](const fs::path& s) { return WithFile(s / "vantiro"); },
                               AsItIs,
                               false,
                               {}},
                      MakeCase{"FileAsAParent",
                               [](const fs::path& s) { return WithFile(s / "config") / "vantiro"; },
                               AsItIs,
                               false,
                               {}}
#ifndef _WIN32
                      ,
                      MakeCase{"LinkToAFolderAbove",
                               [](const fs::path& s) {
                                   fs::create_directory(s / "real");
                                   fs::permissions(s / "real", fs::perms(0755));
                                   // The path asked for goes through the link, but the new folder
                                   // has to appear as real/vantiro.
                                   fs::create_directory_symlink(s / "real", s / "config");
                                   return s / "config/vantiro";
                               },
                               AsItIs,
                               true,
                               {"real/vantiro"}},
                      MakeCase{"DanglingLinkInTheWay",
                               [](const fs::path& s) {
                                   // The name config is taken by a link that leads nowhere. The
                                   // call must fail, and it must not create the link's target
                                   // either.
                                   fs::create_symlink(s / "gone", s / "config");
                                   return s / "config/vantiro";
                               },
                               AsItIs,
                               false,
                               {}},
                      MakeCase{"UnderAReadOnlyFolder",
                               [](const fs::path& s) {
                                   fs::create_directory(s / "locked");
                                   // Mode 0555 lets others read and enter the folder but create
                                   // nothing in it, so the call fails at the first missing folder,
                                   // config.
                                   fs::permissions(s / "locked", fs::perms(0555));
                                   return s / "locked/config/vantiro";
                               },
                               AsUnprivilegedUser,
                               false,
                               {}}
#endif
                      ),
    [](const auto& info) { return info.param.name; });

TEST(MakingNoDirectory, AnEmptyNameFails) {
    // An empty name holds no folder to make, and this must count as a failure and not as nothing
    // left to do.
    EXPECT_FALSE(MakeDirectories(""));
}

}  // namespace
