/*
 * Exercises loading and saving of the settings file on a real disk, comparing raw bytes rather
 * than trusting a load to check a save. Tests that touch the disk get a fresh directory from the
 * fixture, which undoes any permission changes before removing it. One table feeds file contents
 * through a load and then a save; the other prepares an awkward place, saves into it from a forked
 * child and inspects the directory from the parent. Preparation must come before the child gives
 * up its rights, and the checks after it has exited.
 */
#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "settings/config_file.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The fields as the file holds them: 4 bytes each, least significant first.
Bytes LittleEndian(std::initializer_list<uint32_t> fields) {
    Bytes bytes;
    // The cast keeps the low eight bits of the shifted field, so the result does not depend on the
    // byte order of the machine: 19200 is 0x4B00 and comes out as 00 4B 00 00.
    for (uint32_t field : fields)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(field >> shift));
    return bytes;
}

// Lists the fields by hand in file order instead of copying the struct's memory, so padding or a
// reordered member cannot slip into the expected bytes. A field added to the file format has to be
// added here too.
Bytes RecordBytes(const SettingsRecord& r) {
    return LittleEndian({r.port, r.baud, r.parity, r.byteSize, r.stopBits, r.keySound});
}

// Takes head by value, so the caller's bytes stay as they were. The tail need not be a multiple of
// four bytes, which is how the tables build files that end inside a field or run past the record.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A file that cannot be opened reads as no bytes, the same as an empty one, so tests that care
// about the difference also look at Names. Binary mode keeps Windows from translating line ends.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in place before
// the code under test opens the file.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Looks one level deep and gives bare names. Comparing the whole set also catches a temporary file
// left behind by a save.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A new directory under the test's temporary one; empty when none was made.
fs::path FreshDirectory() {
#ifdef _WIN32
    // No mkdtemp here: a random name, taken only when it is free.
    fs::path dir;
    // create_directory returns false when the directory already exists, which draws another name;
    // other errors throw, so the loop does not spin on a parent that cannot be written.
    do {
        dir = ::testing::TempDir() + "vantiro-config-" + std::to_string(std::random_device()());
    } while (!fs::create_directory(dir));
    return dir;
#else
    // mkdtemp writes the chosen name over the six X's in place, hence a string of our own and not
    // a literal.
    std::string pattern = ::testing::TempDir() + "vantiro-config-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

// A fresh directory per test, removed again however its permissions were left.
class ConfigDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = FreshDirectory();
        ASSERT_FALSE(dir.empty());
        // Searchable by everyone: some cases run as an unprivileged user.
        fs::permissions(dir, fs::perms(0755));
    }
    void TearDown() override {
        // The iterator enters a directory when it advances, after the body has run for it, so a
        // directory is opened up before its contents are listed.
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        // The walk above does not visit dir itself. A case may have left it at 0555, and without
        // write permission its entries could not be unlinked.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path ConfigFile() const { return dir / "Vantiro.cfg"; }

    fs::path dir;
};

TEST(ConfigPath, JoinsTheNameToTheDirectory) {
#ifdef _WIN32
    EXPECT_EQ(ConfigPath("C:\\Vantiro"), "C:\\Vantiro\\Vantiro.cfg");
    // A root already ends in its separator, which must not be doubled.
    EXPECT_EQ(ConfigPath("C:\\"), "C:\\Vantiro.cfg");
#else
    EXPECT_EQ(ConfigPath("/opt/vantiro"), "/opt/vantiro/Vantiro.cfg");
    // As with a drive's root on Windows, the slash is already there and is not added again.
    EXPECT_EQ(ConfigPath("/"), "/Vantiro.cfg");
#endif
}

// ---------------------------------------------------------------------------
// Loading: what the file holds, what the record held before, and what the
// two copies hold afterwards (before the port is opened). Saving the loaded
// record must then give back exactly 24 bytes of it.

struct LoadCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters and
    // digits.
    const char* name;
    // No value means that no file is written; an empty Bytes means a file of length zero. The two
    // load differently.
    std::optional<Bytes> file;
    SettingsRecord before;
    // The record as read, out-of-range numbers included; this is what the next save writes back.
    SettingsRecord saved;
    // The settings to be used for the line, with defaults in place of values out of range. The key
    // sound has no part in it.
    LineSettings active;
    // What the user is told is wrong with the file; "" for nothing.
    std::string damage = "";
};

// googletest finds this by argument type and prints the name instead of a dump of the struct's
// bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// ConfigDir already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadThenSave : public ConfigDir, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadThenSave, DerivesBothCopiesAndWritesTheRecordBack) {
    const LoadCase& c = GetParam();
    if (c.file) WriteBytes(ConfigFile(), *c.file);

    // Starts from the case's earlier contents because a short file overwrites only the bytes it
    // has: eight bytes over a record of sevens leave the last four fields at 7.
    SettingsRecord saved = c.before;
    LineSettings active;
    // A value no case expects, so a load that finds nothing wrong must clear the note itself to
    // pass.
    std::string note = "unset";
    LoadConfig(dir.string(), saved, active, &note);
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(note, c.damage.empty()
                        ? ""
                        : "the settings file " + ConfigFile().string() + " " + c.damage +
                              ": the defaults stand for what it lacks or holds "
                              "out of range");

    // Saves the raw record, not the active settings, so an odd number in the file survives a load
    // and a save, while a file of 10 or 30 bytes comes back as 24.
    ASSERT_TRUE(SaveConfig(dir.string(), saved));
    EXPECT_EQ(ReadBytes(ConfigFile()), RecordBytes(c.saved));
    EXPECT_EQ(Names(dir), std::set<std::string>{"Vantiro.cfg"});
}

// Wraps modulo 2^32, so -3 becomes 4294967293. The explicit cast is needed because braces refuse a
// narrowing conversion.
constexpr uint32_t Neg(int32_t value) {
    return static_cast<uint32_t>(value);
}

// A missing file gives the defaults, but an empty one leaves the record as it was. In
// TenBytesCutAField the bytes 02 00 replace the low half of 0xAABBCCDD, giving 0xAABB0002, which
// the note prints as the signed number -1430585342. Port, baud, parity and data bits fall back one
// by one to 1, 9600, 0 and 8; stop bits are passed on unchecked, as the active 0x33 in the last
// case shows.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadThenSave,
    ::testing::Values(
        LoadCase{"NoFile", std::nullopt, {}, {1, 9600, 0, 8, 2, 0}, {1, 9600, 0, 8, 2}},
        LoadCase{"EmptyFile",
                 Bytes{},
                 {},
                 {0, 0, 0, 0, 0, 0},
                 {1, 9600, 0, 8, 0},
                 "holds 0 bytes, not 24 and has port 0, baud 0, data bits 0 out of range"},
        LoadCase{"EightBytes",
                 LittleEndian({3, 19200}),
                 {},
                 {3, 19200, 0, 0, 0, 0},
                 {3, 19200, 0, 8, 0},
                 "holds 8 bytes, not 24 and has data bits 0 out of range"},
        LoadCase{"EightBytesOverAFilledRecord",
                 LittleEndian({3, 19200}),
                 {7, 7, 7, 7, 7, 7},
                 {3, 19200, 7, 7, 7, 7},
                 {3, 19200, 0, 7, 7},
                 "holds 8 bytes, not 24 and has parity 7 out of range"},
        LoadCase{"TenBytesCutAField",
                 Concat(LittleEndian({3, 19200}), {0x02, 0x00}),
                 {0, 0, 0xAABBCCDD, 0, 0, 0},
                 {3, 19200, 0xAABB0002, 0, 0, 0},
                 {3, 19200, 0, 8, 0},
                 "holds 10 bytes, not 24 and has parity -1430585342, data bits 0 out of range"},
        LoadCase{"ThirtyBytes",
                 Concat(LittleEndian({2, 38400, 1, 7, 1, 1}), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                 {},
                 {2, 38400, 1, 7, 1, 1},
                 {2, 38400, 1, 7, 1},
                 "holds more than 24 bytes"},
        LoadCase{"HighestInRange",
                 LittleEndian({8, 115200, 2, 5, 2, 1}),
                 {},
                 {8, 115200, 2, 5, 2, 1},
                 {8, 115200, 2, 5, 2}},
        LoadCase{"LowestInRange",
                 LittleEndian({1, 300, 0, 8, 1, 0}),
                 {},
                 {1, 300, 0, 8, 1, 0},
                 {1, 300, 0, 8, 1}},
        // Parity 3 passes here; opening the port makes it none.
        LoadCase{"PortNineBaud56000Parity3",
                 LittleEndian({9, 56000, 3, 4, 1, 2}),
                 {},
                 {9, 56000, 3, 4, 1, 2},
                 {1, 9600, 3, 8, 1},
                 "has port 9, baud 56000, data bits 4 out of range"},
        LoadCase{"PortZeroBaud110Parity7",
                 LittleEndian({0, 110, 7, 9, 2, 0}),
                 {},
                 {0, 110, 7, 9, 2, 0},
                 {1, 9600, 0, 8, 2},
                 "has port 0, baud 110, parity 7, data bits 9 out of range"},
        LoadCase{"NegativeNumbersCountAsTooLarge",
                 LittleEndian({Neg(-3), Neg(-9600), Neg(-2), Neg(-8), Neg(-2), Neg(-1)}),
                 {},
                 {Neg(-3), Neg(-9600), Neg(-2), Neg(-8), Neg(-2), Neg(-1)},
                 {1, 9600, 0, 8, Neg(-2)},
                 "has port -3, baud -9600, parity -2, data bits -8 out of range"},
        // Random bytes where the file should be, ten kilobytes of them.
        LoadCase{"TenKilobytesOfNoise",
                 Concat(LittleEndian({0x5A17C3E1, 0x0BADF00D, 0x11, 0x2222, 0x33, 0x44}),
                        Bytes(10 * 1024 - 24, 0xA5)),
                 {},
                 {0x5A17C3E1, 0x0BADF00D, 0x11, 0x2222, 0x33, 0x44},
                 {1, 9600, 0, 8, 0x33},
                 "holds more than 24 bytes and has port 1511506913, baud 195948557, parity 17, "
                 "data bits 8738 out of range"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConfigDir, FirstSaveCreatesTheDefaultBytes) {
    SettingsRecord saved;
    LineSettings active;
    LoadConfig(dir.string(), saved, active);
    ASSERT_TRUE(SaveConfig(dir.string(), saved));
    // Written out as literals so that a mistake in LittleEndian cannot hide here: 80 25 is 0x2580,
    // or 9600.
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReadBytes(ConfigFile()), expected);
}

TEST_F(ConfigDir, ANameThatCannotBeReadCountsAsNoFile) {
    // A directory under the file's name exists but yields no bytes. The fives must give way to the
    // defaults, unlike with an empty file, which leaves the record alone.
    fs::create_directory(ConfigFile());
    SettingsRecord saved{5, 5, 5, 5, 5, 5};
    LineSettings active;
    LoadConfig(dir.string(), saved, active);
    EXPECT_EQ(saved, kDefaultSettings);
    EXPECT_EQ(active, (LineSettings{1, 9600, 0, 8, 2}));
}

#ifndef _WIN32
// File modes and the umask are POSIX's, and so is the rest of this file: its
// child processes share the test's directory because they are forked; on
// Windows a death test's child starts afresh and would save elsewhere.
TEST_F(ConfigDir, ReplacedFileIsAnOrdinaryFileOfTheUsualMode) {
    // Thirty bytes are longer than a record, so writing over them without truncating would leave
    // six 0xEE at the end. The mode 0600 likewise differs from the one expected afterwards.
    WriteBytes(ConfigFile(), Bytes(30, 0xEE));
    fs::permissions(ConfigFile(), fs::perms(0600));
    // Fixes the mask so that the usual 0666 becomes 0644 whatever the caller's shell has set. It
    // is put back before the assertion, which would otherwise return with it changed.
    const mode_t mask = umask(022);
    const bool saved = SaveConfig(dir.string(), {4, 4800, 2, 7, 2, 1});
    umask(mask);
    ASSERT_TRUE(saved);
    struct stat info;
    // lstat does not follow a link, so a symbolic link left in the file's place would fail the
    // next check.
    ASSERT_EQ(lstat(ConfigFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(ReadBytes(ConfigFile()), LittleEndian({4, 4800, 2, 7, 2, 1}));
    EXPECT_EQ(Names(dir), std::set<std::string>{"Vantiro.cfg"});
}

// The per-user directory: made, private, by the first save only.
TEST_F(ConfigDir, LoadingFromAMissingDirectoryMakesNothingSavingMakesIt) {
    const fs::path appDir = dir / "home" / ".config" / "vantiro";
    SettingsRecord saved{5, 5, 5, 5, 5, 5};
    LineSettings active;
    LoadConfig(appDir.string(), saved, active);
    EXPECT_EQ(saved, kDefaultSettings);
    EXPECT_TRUE(Names(dir).empty());

    // Under this mask a directory made with ordinary permissions would be 0755; finding 0700 below
    // shows that the save asks for private ones itself.
    const mode_t mask = umask(022);
    const bool written = SaveConfig(appDir.string(), {3, 19200, 0, 8, 2, 1});
    umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(appDir / "Vantiro.cfg"), LittleEndian({3, 19200, 0, 8, 2, 1}));
    for (const fs::path& made : {dir / "home", dir / "home" / ".config", appDir})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;

    LoadConfig(appDir.string(), saved, active);
    EXPECT_EQ(saved, (SettingsRecord{3, 19200, 0, 8, 2, 1}));
}

// ---------------------------------------------------------------------------
// Places where saving cannot go as planned. Each save runs in a child process
// so that it can give up root (permission bits do not stop root) or take a
// file-size limit that stands in for a full disk.

void AsUnprivilegedUser() {
    if (geteuid() != 0) return;
    // The groups go first, because after setuid the process may no longer change them. Exit code 2
    // is neither of the codes the test expects, so a failed setup cannot pass for a save's result.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
}

void WithDiskFullAfterTenBytes() {
    // By default this signal kills the process at the limit. Ignored, it lets the write fail with
    // an error that the save can report. Ten bytes are fewer than the 24 of a record, so the
    // failure comes partway through.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
}

// An empty std::function would throw when called, so cases without preparation in the child pass
// this.
void AsItIs() {}

const SettingsRecord kNewRecord{6, 57600, 1, 7, 2, 1};
// Every field differs from kNewRecord, and the two extra bytes make 26, a length no save produces,
// so an untouched old file cannot be confused with a rewritten one.
const Bytes kOldBytes = Concat(LittleEndian({2, 2400, 2, 6, 1, 0}), {0xAB, 0xCD});

struct PlaceCase {
    const char* name;
    // Prepares the place inside dir and returns the appDir to save into.
    std::function<fs::path(const fs::path& dir)> prepare;
    // Runs in the forked child, so the lost rights and the size limit end with it and do not reach
    // later tests.
    std::function<void()> inChild;
    bool saved;
    // What dir holds afterwards, and the bytes of Vantiro.cfg if it is a file.
    std::set<std::string> names;
    // No value skips the comparison; it does not demand that the file be absent, which is the task
    // of names.
    std::optional<Bytes> file;
    // The reason a failed save gives, where it is the system's own.
    std::string why = "";
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class SavingInto : public ConfigDir, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SavingInto, ReportsTheOutcomeAndNeverDamagesTheOldFile) {
    const PlaceCase& c = GetParam();
    const fs::path appDir = c.prepare(dir);

    // The child's exit code carries the result and its stderr the reason, which is searched for
    // c.why as a regular expression; an empty one matches anything. _Exit leaves without running
    // the exit handlers inherited from the parent, and stderr is unbuffered, so the text still
    // gets out.
    EXPECT_EXIT(
        {
            c.inChild();
            std::string why;
            const bool saved = SaveConfig(appDir.string(), kNewRecord, &why);
            std::fputs(why.c_str(), stderr);
            std::_Exit(saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(c.saved ? 0 : 1), c.why);

    EXPECT_EQ(Names(dir), c.names);
    if (c.file) EXPECT_EQ(ReadBytes(dir / "Vantiro.cfg"), *c.file);
}

fs::path WithOldFile(const fs::path& dir, fs::perms mode) {
    // Written before the mode is set, since 0444 would keep an ordinary user from filling the
    // file.
    WriteBytes(dir / "Vantiro.cfg", kOldBytes);
    fs::permissions(dir / "Vantiro.cfg", mode);
    return dir;
}

fs::path ReadOnly(const fs::path& dir) {
    // 0555 still allows listing and lookup but not creating, renaming or removing entries.
    // Anything the case needs inside must therefore exist before this call.
    fs::permissions(dir, fs::perms(0555));
    return dir;
}

// In a read-only directory no new file can be made or renamed, so success with a 0666 file means
// it was written in place, and 0444 closes that way too. The mode is 0666 and not 0644 because,
// when the tests run as root, the child is no longer the file's owner.
INSTANTIATE_TEST_SUITE_P(
    Places, SavingInto,
    ::testing::Values(
        PlaceCase{"WritableDirectoryWithOldFile",
                  [](const fs::path& d) { return WithOldFile(d, fs::perms(0644)); },
                  AsItIs,
                  true,
                  {"Vantiro.cfg"},
                  RecordBytes(kNewRecord)},
        PlaceCase{"ParentIsARegularFile",
                  [](const fs::path& d) {
                      WriteBytes(d / "plain", kOldBytes);
                      return d / "plain";
                  },
                  AsItIs,
                  false,
                  {"plain"},
                  std::nullopt},
        // A directory that is missing is made (the per-user one before the
        // first save); one that cannot be made fails the save.
        PlaceCase{"DirectoryDoesNotExist",
                  [](const fs::path& d) { return d / "missing"; },
                  AsItIs,
                  true,
                  {"missing"},
                  std::nullopt},
        PlaceCase{"DirectoryWhereAFileIs",
                  [](const fs::path& d) {
                      WriteBytes(d / "vantiro", kOldBytes);
                      return d / "vantiro";
                  },
                  AsItIs,
                  false,
                  {"vantiro"},
                  std::nullopt},
        PlaceCase{"DirectoryUnderARegularFile",
                  [](const fs::path& d) {
                      // The file stands one level above the directory to be made, so the failure
                      // comes while creating a parent and not the last component.
                      WriteBytes(d / "config", kOldBytes);
                      return d / "config" / "vantiro";
                  },
                  AsItIs,
                  false,
                  {"config"},
                  std::nullopt},
        PlaceCase{"DirectoryUnderAReadOnlyOne",
                  [](const fs::path& d) { return ReadOnly(d) / "config" / "vantiro"; },
                  AsUnprivilegedUser,
                  false,
                  {},
                  std::nullopt,
                  "Permission denied"},
        PlaceCase{"ReadOnlyDirectoryWithoutFile",
                  [](const fs::path& d) { return ReadOnly(d); },
                  AsUnprivilegedUser,
                  false,
                  {},
                  std::nullopt,
                  "Permission denied"},
        PlaceCase{"ReadOnlyDirectoryWithWritableFile",
                  [](const fs::path& d) { return ReadOnly(WithOldFile(d, fs::perms(0666))); },
                  AsUnprivilegedUser,
                  true,
                  {"Vantiro.cfg"},
                  RecordBytes(kNewRecord)},
        PlaceCase{"ReadOnlyDirectoryWithReadOnlyFile",
                  [](const fs::path& d) { return ReadOnly(WithOldFile(d, fs::perms(0444))); },
                  AsUnprivilegedUser,
                  false,
                  {"Vantiro.cfg"},
                  kOldBytes,
                  "Permission denied"},
        PlaceCase{"DiskFullWhileWriting",
                  [](const fs::path& d) { return WithOldFile(d, fs::perms(0644)); },
                  WithDiskFullAfterTenBytes,
                  false,
                  {"Vantiro.cfg"},
                  kOldBytes},
        // The rename fails: the name is taken by a directory.
        PlaceCase{"NameTakenByADirectory",
                  [](const fs::path& d) {
                      // The inner directory makes this one non-empty, so it could not be cleared
                      // away by a plain rmdir either.
                      fs::create_directories(d / "Vantiro.cfg" / "inside");
                      return d;
                  },
                  AsItIs,
                  false,
                  {"Vantiro.cfg"},
                  std::nullopt,
                  "Is a directory"}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace
