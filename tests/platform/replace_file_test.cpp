#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

#include "platform/replace_file.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::set<std::string>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const Bytes kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
const Bytes kNew = {0x01, 0x00, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// ---------------------------------------------------------------------------
// Replacing succeeds: the file holds exactly the new bytes and nothing else is
// left in the directory, whatever was there before.

struct ReplaceCase {
    const char* name;
    std::optional<Bytes> old;
    Bytes bytes;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacing, LeavesExactlyTheNewBytes) {
    const ReplaceCase& c = GetParam();
    ScratchDir dir;
    const fs::path file = dir.path() / "Vantiro.cfg";
    if (c.old) WriteBytes(file, *c.old);

    ASSERT_TRUE(ReplaceFileContents(file.string(), c.bytes));
    EXPECT_EQ(ReadBytes(file), c.bytes);
    EXPECT_EQ(dir.Names(), Names{"Vantiro.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Contents, Replacing,
                         ::testing::Values(ReplaceCase{"NoOldFile", std::nullopt, kNew},
                                           ReplaceCase{"ShorterOldFile", kOld, kNew},
                                           ReplaceCase{"LongerOldFile", Bytes(100, 0xEE), kNew},
                                           ReplaceCase{"SameLengthOldFile",
                                                       Bytes(kNew.size(), 0xEE), kNew},
                                           ReplaceCase{"EmptyNewContent", kOld, Bytes{}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Replacing fails: false, the old file as it was, no temporary file left.

struct FailCase {
    const char* name;
    // Prepares dir and returns the path to replace.
    std::function<fs::path(const fs::path& dir)> prepare;
    Names names;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class FailingToReplace : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailingToReplace, ReportsItAndLeavesTheDirectoryAsItWas) {
    ScratchDir dir;
    const fs::path file = GetParam().prepare(dir.path());

    EXPECT_FALSE(ReplaceFileContents(file.string(), kNew));
    EXPECT_EQ(dir.Names(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailingToReplace,
    ::testing::Values(FailCase{"DirectoryMissing",
                               [](const fs::path& d) { return d / "missing" / "Vantiro.cfg"; },
                               {}},
                      FailCase{"ParentIsAFile",
                               [](const fs::path& d) {
                                   WriteBytes(d / "plain", kOld);
                                   return d / "plain" / "Vantiro.cfg";
                               },
                               {"plain"}},
                      // The new file is written, but cannot take the name.
                      FailCase{"NameTakenByADirectory",
                               [](const fs::path& d) {
                                   fs::create_directories(d / "Vantiro.cfg" / "inside");
                                   return d / "Vantiro.cfg";
                               },
                               {"Vantiro.cfg"}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Something already lies under a name meant for the new file. It is left
// alone, and whatever a link there points to is never written.

struct PlantCase {
    const char* name;
    // Puts something under `planted`; may use `victim` as a link's target.
    std::function<void(const fs::path& planted, const fs::path& victim)> plant;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
    *os << c.name;
}

class PlantedTemporaryName : public ::testing::TestWithParam<PlantCase> {
protected:
    // The planted entry and the victim as they are now.
    std::vector<std::optional<Bytes>> Snapshot() const {
        std::vector<std::optional<Bytes>> state;
        for (const fs::path& p : {planted, victim}) {
            const auto status = fs::symlink_status(p);
            if (fs::is_symlink(status))
                state.push_back(Bytes{'-', '>'});
            else if (fs::is_regular_file(status))
                state.push_back(ReadBytes(p));
            else if (fs::is_directory(status))
                state.push_back(Bytes{'/'});
            else
                state.push_back(std::nullopt);
        }
        return state;
    }
    void Plant() {
        try {
            GetParam().plant(planted, victim);
        } catch (const fs::filesystem_error& error) {
            GTEST_SKIP() << "cannot plant it here: " << error.what();
        }
    }

    ScratchDir dir;
    const fs::path file = dir.path() / "Vantiro.cfg";
    const fs::path planted = dir.path() / "Vantiro.cfg.planted.tmp";
    const fs::path victim = dir.path() / "victim";
};

TEST_P(PlantedTemporaryName, IsSkippedForTheNextName) {
    WriteBytes(file, kOld);
    Plant();
    if (IsSkipped()) return;
    const auto before = Snapshot();

    const std::vector<std::string> names = {planted.string(),
                                            (dir.path() / "Vantiro.cfg.free.tmp").string()};
    ASSERT_TRUE(ReplaceFileContents(file.string(), kNew, names));
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(dir.Names().count("Vantiro.cfg.free.tmp"), 0u);
}

TEST_P(PlantedTemporaryName, WhenEveryNameIsTakenNothingIsWritten) {
    WriteBytes(file, kOld);
    Plant();
    if (IsSkipped()) return;
    const auto before = Snapshot();

    const std::vector<std::string> names = {planted.string(), planted.string()};
    EXPECT_FALSE(ReplaceFileContents(file.string(), kNew, names));
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedTemporaryName,
    ::testing::Values(PlantCase{"LinkToAnotherFile",
                                [](const fs::path& planted, const fs::path& victim) {
                                    WriteBytes(victim, kOld);
                                    fs::create_symlink(victim, planted);
                                }},
                      PlantCase{"DanglingLink",
                                [](const fs::path& planted, const fs::path& victim) {
                                    fs::create_symlink(victim, planted);
                                }},
                      PlantCase{"File", [](const fs::path& planted,
                                           const fs::path&) { WriteBytes(planted, kOld); }},
                      PlantCase{"Directory",
                                [](const fs::path& planted, const fs::path&) {
                                    fs::create_directory(planted);
                                }}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The directory takes no new file, but the file itself can be written: it is
// overwritten in place rather than not at all.

// A path so long that no longer one fits: the temporary name adds 13.
TEST(ReplacingInPlace, WhenNoLongerNameFits) {
    ScratchDir dir;
#ifdef _WIN32
    // MAX_PATH, 260, bounds the whole path for the program's ANSI calls.
    const size_t length = 250 - dir.path().string().size() - 1;
#else
    // NAME_MAX, 255, bounds each name on Linux file systems.
    const size_t length = 250;
#endif
    const fs::path file = dir.path() / std::string(length, 'v');
    WriteBytes(file, Bytes(100, 0xEE));

    ASSERT_TRUE(ReplaceFileContents(file.string(), kNew));
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(dir.Names(), Names{file.filename().string()});
}

// ---------------------------------------------------------------------------
// What a save cut short by a crash left: its fresh file, named after the file
// with eight lowercase hex digits. The next save removes those and nothing
// else; a link under such a name stays, and so does what it points to.

enum class Entry { file, directory, link };

struct LeftoverCase {
    const char* name;
    const char* entry;
    Entry kind;
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftoverOfACrashedSave : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverOfACrashedSave, IsRemovedByTheNextSaveWhenItIsOwn) {
    const LeftoverCase& c = GetParam();
    ScratchDir dir;
    const fs::path file = dir.path() / "Vantiro.cfg";
    const fs::path entry = dir.path() / c.entry;
    const fs::path victim = dir.path() / "victim";
    WriteBytes(file, kOld);
    WriteBytes(victim, kOld);
    try {
        switch (c.kind) {
            case Entry::file: WriteBytes(entry, kOld); break;
            case Entry::directory: fs::create_directory(entry); break;
            case Entry::link: fs::create_symlink(victim, entry); break;
        }
    } catch (const fs::filesystem_error& error) {
        GTEST_SKIP() << "cannot make it here: " << error.what();
    }

    ASSERT_TRUE(ReplaceFileContents(file.string(), kNew));
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(ReadBytes(victim), kOld);
    Names expected{"Vantiro.cfg", "victim"};
    if (!c.removed) expected.insert(c.entry);
    EXPECT_EQ(dir.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LeftoverOfACrashedSave,
    ::testing::Values(
        LeftoverCase{"OwnFresh", "Vantiro.cfg.0123abcd.tmp", Entry::file, true},
        LeftoverCase{"OwnAllDigits", "Vantiro.cfg.00000000.tmp", Entry::file, true},
        LeftoverCase{"OwnAllLetters", "Vantiro.cfg.ffffffff.tmp", Entry::file, true},
        LeftoverCase{"UppercaseDigits", "Vantiro.cfg.0123ABCD.tmp", Entry::file, false},
        LeftoverCase{"SevenDigits", "Vantiro.cfg.0123abc.tmp", Entry::file, false},
        LeftoverCase{"NineDigits", "Vantiro.cfg.0123abcde.tmp", Entry::file, false},
        LeftoverCase{"NotHex", "Vantiro.cfg.0123abcg.tmp", Entry::file, false},
        LeftoverCase{"AnotherFiles", "Other.cfg.0123abcd.tmp", Entry::file, false},
        LeftoverCase{"LongerName", "xVantiro.cfg.0123abcd.tmp", Entry::file, false},
        LeftoverCase{"MoreAfter", "Vantiro.cfg.0123abcd.tmp.bak", Entry::file, false},
        LeftoverCase{"Directory", "Vantiro.cfg.0123abcd.tmp", Entry::directory, false},
        LeftoverCase{"Link", "Vantiro.cfg.0123abcd.tmp", Entry::link, false}),
    [](const auto& info) { return info.param.name; });

// Many crashed saves leave many files; one save clears them all.
TEST(LeftoversOfCrashedSaves, AreAllRemovedByOneSave) {
    ScratchDir dir;
    const fs::path file = dir.path() / "Vantiro.cfg";
    WriteBytes(file, kOld);
    for (const char* digits : {"00000001", "0badf00d", "12345678", "deadbeef", "fedcba98"})
        WriteBytes(dir.path() / ("Vantiro.cfg." + std::string(digits) + ".tmp"), kNew);

    ASSERT_TRUE(ReplaceFileContents(file.string(), kNew));
    EXPECT_EQ(dir.Names(), Names{"Vantiro.cfg"});
}

#ifndef _WIN32
// A save running beside this one holds its fresh file locked until it renames
// it: that file is no leftover and stays.
TEST(LeftoversOfCrashedSaves, ASaveStillWritingKeepsItsFile) {
    ScratchDir dir;
    const fs::path file = dir.path() / "Vantiro.cfg";
    const fs::path writing = dir.path() / "Vantiro.cfg.0123abcd.tmp";
    WriteBytes(file, kOld);
    WriteBytes(writing, kNew);
    const int fd = open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(ReplaceFileContents(file.string(), kNew));
    EXPECT_EQ(dir.Names(), (Names{"Vantiro.cfg", "Vantiro.cfg.0123abcd.tmp"}));
    close(fd);

    ASSERT_TRUE(ReplaceFileContents(file.string(), kOld));
    EXPECT_EQ(dir.Names(), Names{"Vantiro.cfg"});
}
#endif

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Places that only another user or a limit can make: each replacement runs in
// a child process that gives up root (permission bits do not stop root) or
// takes a file-size limit that stands in for a full disk.

void AsUnprivilegedUser() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
}

void WithDiskFullAfterFiveBytes() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5, 5};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
}

struct ChildCase {
    const char* name;
    fs::perms fileMode;
    bool readOnlyDirectory;
    std::function<void()> inChild;
    bool replaced;
};

void PrintTo(const ChildCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplacingInAChild : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ReplacingInAChild, GivesTheNewBytesOrKeepsTheOld) {
    const ChildCase& c = GetParam();
    ScratchDir dir;
    // Searchable by everyone: some cases run as an unprivileged user.
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path file = dir.path() / "Vantiro.cfg";
    WriteBytes(file, kOld);
    fs::permissions(file, c.fileMode);
    if (c.readOnlyDirectory) fs::permissions(dir.path(), fs::perms(0555));

    EXPECT_EXIT(
        {
            c.inChild();
            std::_Exit(ReplaceFileContents(file.string(), kNew) ? 0 : 1);
        },
        ::testing::ExitedWithCode(c.replaced ? 0 : 1), "");

    EXPECT_EQ(ReadBytes(file), c.replaced ? kNew : kOld);
    EXPECT_EQ(dir.Names(), Names{"Vantiro.cfg"});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReplacingInAChild,
    ::testing::Values(
        ChildCase{"ReadOnlyDirectoryWritableFile", fs::perms(0666), true, AsUnprivilegedUser, true},
        ChildCase{"ReadOnlyDirectoryReadOnlyFile", fs::perms(0444), true, AsUnprivilegedUser,
                  false},
        ChildCase{"DiskFull", fs::perms(0644), false, WithDiskFullAfterFiveBytes, false}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace
