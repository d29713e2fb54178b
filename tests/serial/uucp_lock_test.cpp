// The UUCP lock against a lock folder of its own: every case runs in a child
// process that gives up root when the tests run as root (permission bits do
// not stop root), so that another user's lock file stays another user's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "lock_contents.h"
#include "pty_peer.h"
#include "serial/port_problem.h"
#include "serial/uucp_lock.h"
#include "unprivileged_child.h"

using namespace vantiro;

namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    // The search goes on one character past the start of the text just put in, so a value must not
    // contain its own key after its first character, or the loop would never end.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        text.replace(at, key.size(), value);
    return text;
}

// Two lock folders like /run/lock (everyone's, sticky) and a process view
// with the holders' names, under a temporary root everyone may search.
class LockFolders : public ::testing::Test {
protected:
    LockFolders() {
        // A writable array, because mkdtemp puts the folder's real name over the X's in place.
        char pattern[] = "/tmp/vantiro-lock-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // mkdtemp gives the folder mode 0700, which would keep the unprivileged child from
        // reaching anything below it when root made it.
        fs::permissions(root_, fs::perms(0755));
        // Drops whatever folders ProbeRoots starts with, so that the tests work only in their own.
        roots.lockDirs.clear();
        for (const char* folder : {"lock", "lock2"}) {
            fs::create_directory(root_ / folder);
            // Set apart from the creation, which the umask would narrow. The sticky bit lets
            // everyone create files but keeps one user from removing another's.
            fs::permissions(root_ / folder, fs::perms(01777));
            roots.lockDirs.push_back((root_ / folder).string());
        }
        roots.proc = (root_ / "proc").string();
    }
    ~LockFolders() override {
        // Some tests take the write permission away from a folder; without it back, a user who is
        // not root could not empty the folder.
        for (const std::string& folder : roots.lockDirs) fs::permissions(folder, fs::perms(01777));
        fs::remove_all(root_);
    }

    // Makes the pid known to the process view by name, in the layout of /proc: a folder named by
    // the pid with a comm file that ends in a newline. A pid without this entry has no name to
    // report.
    void AddProcess(long pid, const std::string& comm) {
        fs::create_directories(fs::path(roots.proc) / std::to_string(pid));
        std::ofstream(fs::path(roots.proc) / std::to_string(pid) / "comm") << comm << '\n';
    }
    // The folder is an index into roots.lockDirs, 0 or 1, in the order the lock tries them.
    fs::path LockFile(int folder) const {
        return fs::path(roots.lockDirs[static_cast<size_t>(folder)]) / LockFileName(device());
    }
    // The device is a real pseudo-terminal held open by the peer, since a lock is taken only for a
    // device that exists.
    const std::string& device() const { return peer_.SlavePath(); }

    ProbeRoots roots;

private:
    fs::path root_;
    PtyPeer peer_;
};

// ---------------------------------------------------------------------------

struct PidCase {
    const char* name;
    std::string contents;
    // 0 where the contents must not be read as naming a process.
    long pid;
};

void PrintTo(const PidCase& c, std::ostream* os) {
    *os << c.name << " -> " << c.pid;
}

class LockFilePids : public ::testing::TestWithParam<PidCase> {};

TEST_P(LockFilePids, AreReadInEitherFormOrNotAtAll) {
    EXPECT_EQ(LockFilePid(GetParam().contents), GetParam().pid);
}

// Length alone does not tell the two forms apart: the bare text 4242 is four bytes, like a binary
// pid. In the other direction, 0x000a3039 is stored on a little-endian machine as the characters 9
// and 0, a line feed and a zero byte; it must give 667705, not 90. Five binary bytes fit neither
// form.
INSTANTIATE_TEST_SUITE_P(
    , LockFilePids,
    ::testing::Values(
        PidCase{"AsciiPadded", "      4242\n", 4242}, PidCase{"AsciiBare", "4242", 4242},
        PidCase{"AsciiWithQtsLines", "4242\nvantiro\nbench\n", 4242},
        PidCase{"AsciiWithMinicomsWords", "      4242 minicom alice\n", 4242},
        PidCase{"Binary", BinaryLock(4242), 4242},
        PidCase{"BinaryThatLooksLikeText", BinaryLock(0x000a3039), 0x000a3039},
        PidCase{"Empty", "", 0}, PidCase{"Blank", "          \n", 0},
        PidCase{"Words", "locked\n", 0}, PidCase{"DigitsRunIntoWords", "42ab\n", 0},
        PidCase{"AsciiZero", "         0\n", 0}, PidCase{"AsciiNegative", "        -1\n", 0},
        PidCase{"BeyondAnyPid", "99999999999\n", 0}, PidCase{"BinaryZero", BinaryLock(0), 0},
        PidCase{"BinaryNegative", BinaryLock(-1), 0},
        PidCase{"FiveBinaryBytes", BinaryLock(4242) + '\0', 0}),
    [](const ::testing::TestParamInfo<PidCase>& info) { return std::string(info.param.name); });

// The slash in pts/5 has to go, since a file name cannot contain one.
TEST(LockFileNames, AreTheDevicesPathBelowDevWithUnderscores) {
    EXPECT_EQ(LockFileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(LockFileName("/dev/pts/5"), "LCK..pts_5");
}

// ---------------------------------------------------------------------------

enum class Holder { none, sameUser, otherUser, ended };
// The forms from words on name no process, whatever pid the case has.
enum class Form { ascii, binary, words, empty, asciiZero, asciiNegative, binaryZero };
enum class Owner { taker, another };  // of the lock file found
enum class Outcome { taken, refused };

struct LockCase {
    const char* name;
    Holder holder;
    Form form;
    Owner owner;
    // The lock under test is written to the first folder even when the one found lies in the
    // second.
    int folder;  // where the lock found lies: 0 the first folder, 1 the second
    Outcome outcome;
    // Refused: {dev} the device, {file} the lock file, {pid} its process.
    const char* message;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name << " -> " << (c.outcome == Outcome::taken ? "taken" : c.message);
}

// Only the ascii and binary forms use pid; the others give fixed contents.
std::string LockText(Form form, long pid) {
    switch (form) {
        case Form::ascii: return AsciiLock(pid);
        case Form::binary: return BinaryLock(static_cast<int32_t>(pid));
        case Form::words: return "locked by me\n";
        case Form::empty: return "";
        case Form::asciiZero: return AsciiLock(0);
        case Form::asciiNegative: return AsciiLock(-1);
        case Form::binaryZero: return BinaryLock(0);
    }
    return "";
}

// The words in braces are filled in by the test, because the device, the folder and the pids
// differ from run to run.
constexpr char kHeld[] =
    "{dev} is in use by minicom (pid {pid}), which holds its lock {file}: end it to free the port";
constexpr char kNamesNoProcess[] =
    "{dev} is locked by {file}, which names no process: if no program is using the port, remove "
    "the file (rm {file})";
// Differs from the text above only in sudo: in a sticky folder the user cannot remove a file that
// belongs to someone else.
constexpr char kNamesNoProcessOthers[] =
    "{dev} is locked by {file}, which names no process: if no program is using the port, remove "
    "the file (sudo rm {file})";

class LockCases : public LockFolders, public ::testing::WithParamInterface<LockCase> {};

// A live holder's lock is never touched and the holder is named; a lock left
// by an ended process is removed where the user may, and otherwise named
// with the command that removes it; contents that name no process are never
// taken for a process.
TEST_P(LockCases, TakeTheLockOrSayWhatStandsInTheWay) {
    const LockCase& c = GetParam();
    // Started in every case, not only for sameUser, and alive until the test returns, so its pid
    // stays valid while the child looks at the lock.
    UnprivilegedSleeper sameUser;
    long pid = 0;
    switch (c.holder) {
        case Holder::none: break;
        case Holder::sameUser: pid = sameUser.pid(); break;
        case Holder::otherUser: pid = 1; break;  // init, root's
        case Holder::ended: pid = EndedPid(); break;
    }
    // Both live processes get a name in every case; an ended pid gets none.
    AddProcess(sameUser.pid(), "minicom");
    AddProcess(1, "init");
    const fs::path found = LockFile(c.folder);
    // Kept for the comparison at the end, which shows that a refusal left the file as it was.
    const std::string before = LockText(c.form, pid);
    // Every holder but none gets a file written, so the cases whose contents name no process use
    // ended merely to have one.
    if (c.holder != Holder::none) {
        std::ofstream(found, std::ios::binary) << before;
        // A file written by root belongs to root, so it is handed to the user the child becomes.
        // Without root it already belongs to the taker.
        if (c.owner == Owner::taker && AsRoot())
            ASSERT_EQ(::chown(found.c_str(), kNobody, kNobody), 0);
        // Not root: a folder the user may not write stands in for a file of
        // another user's in a sticky one.
        if (c.owner == Owner::another && !AsRoot())
            fs::permissions(found.parent_path(), fs::perms(0555));
    }

    const fs::path first = LockFile(0);
    // The child works on a copy of this process's memory, so what it finds comes back only as
    // text, and the checks are made here in the parent.
    const std::string answer = InUnprivilegedChild([&] {
        UucpLock lock;
        if (const auto obstacle = lock.Take(device(), roots.lockDirs))
            return "refused: " + ExplainLock(device(), *obstacle, roots) + "\n";
        // Read before the release, which removes the file.
        const std::string held = lock.File() + ": " + FileContents(lock.File());
        lock.Release();
        return "taken " + held + "released: " + FileContents(first) + "\n";
    });

    // A taken answer reads: taken, the lock file's path, a colon, the file's contents, then
    // released and what the first folder holds afterwards.
    if (c.outcome == Outcome::taken) {
        // The child's pid: the lock it wrote names it.
        const std::string taken = answer.substr(0, answer.find(':'));
        EXPECT_EQ(taken, "taken " + first.string()) << answer;
        // The ascii form is 11 bytes long: the pid padded to ten characters and a newline, as in
        // six spaces, 4242 and the line end.
        const std::string written = answer.substr(answer.find(": ") + 2, 11);
        // The parent does not know the child's pid, so it checks that the lock names some process,
        // that it is not the old holder's, and that writing that pid again gives the same bytes.
        EXPECT_NE(LockFilePid(written), 0) << answer;
        EXPECT_NE(LockFilePid(written), pid) << answer;
        EXPECT_EQ(written, AsciiLock(LockFilePid(written))) << answer;
        EXPECT_NE(answer.find("released: (none)"), std::string::npos) << answer;
        // A stale lock in the second folder must be gone too, although the new one was written in
        // the first.
        if (c.folder != 0) EXPECT_EQ(FileContents(found), "(none)");
    } else {
        // An expected text without one of the placeholders passes through that step unchanged.
        std::string expected = Replaced(c.message, "{dev}", device());
        expected = Replaced(expected, "{file}", found.string());
        expected = Replaced(expected, "{pid}", std::to_string(pid));
        EXPECT_EQ(answer, "refused: " + expected + "\n");
        EXPECT_EQ(FileContents(found), before) << "the lock found was changed";
        // Refused because of the second folder, the taker must leave no lock of its own in the
        // first.
        if (c.folder != 0) EXPECT_EQ(FileContents(first), "(none)");
    }
}

// Ownership decides between cases that are otherwise alike: an ended holder's lock is taken over
// when the file is the taker's own, and refused with the sudo command when it is another's.
INSTANTIATE_TEST_SUITE_P(
    , LockCases,
    ::testing::Values(
        LockCase{"NoLock", Holder::none, Form::ascii, Owner::taker, 0, Outcome::taken, ""},
        LockCase{"LiveSameUserAscii", Holder::sameUser, Form::ascii, Owner::taker, 0,
                 Outcome::refused, kHeld},
        LockCase{"LiveSameUserBinary", Holder::sameUser, Form::binary, Owner::taker, 0,
                 Outcome::refused, kHeld},
        LockCase{"LiveSameUserInTheSecondFolder", Holder::sameUser, Form::ascii, Owner::taker, 1,
                 Outcome::refused, kHeld},
        LockCase{"LiveOtherUser", Holder::otherUser, Form::ascii, Owner::another, 0,
                 Outcome::refused,
                 "{dev} is in use by init (pid 1) of another user, which holds its lock {file}: "
                 "ask them or an administrator to end it"},
        LockCase{"StaleOwnAscii", Holder::ended, Form::ascii, Owner::taker, 0, Outcome::taken, ""},
        LockCase{"StaleOwnBinary", Holder::ended, Form::binary, Owner::taker, 0, Outcome::taken,
                 ""},
        LockCase{"StaleOwnInTheSecondFolder", Holder::ended, Form::ascii, Owner::taker, 1,
                 Outcome::taken, ""},
        LockCase{"StaleOthers", Holder::ended, Form::ascii, Owner::another, 0, Outcome::refused,
                 "{dev} is locked by {file}, left by process {pid}, which has ended: remove the "
                 "file to free the port (sudo rm {file})"},
        LockCase{"Words", Holder::ended, Form::words, Owner::taker, 0, Outcome::refused,
                 kNamesNoProcess},
        LockCase{"Empty", Holder::ended, Form::empty, Owner::taker, 0, Outcome::refused,
                 kNamesNoProcess},
        LockCase{"AsciiZero", Holder::ended, Form::asciiZero, Owner::taker, 0, Outcome::refused,
                 kNamesNoProcess},
        LockCase{"AsciiNegative", Holder::ended, Form::asciiNegative, Owner::taker, 0,
                 Outcome::refused, kNamesNoProcess},
        LockCase{"BinaryZero", Holder::ended, Form::binaryZero, Owner::taker, 0, Outcome::refused,
                 kNamesNoProcess},
        LockCase{"WordsOthers", Holder::ended, Form::words, Owner::another, 0, Outcome::refused,
                 kNamesNoProcessOthers}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(LockFolders, ALockIsWrittenInTheAsciiFormAndGoesWithItsRelease) {
    UucpLock lock;
    // An empty result means that nothing stood in the way; an obstacle means refused.
    ASSERT_FALSE(lock.Take(device(), roots.lockDirs).has_value());
    EXPECT_EQ(lock.File(), LockFile(0).string());
    EXPECT_EQ(FileContents(LockFile(0)), AsciiLock(::getpid()));
    // Readable by everyone, so that programs of other users can see who holds the port.
    EXPECT_EQ(fs::status(LockFile(0)).permissions(), fs::perms(0644));
    // Written whole under another name first, which is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(roots.lockDirs[0]), fs::directory_iterator()),
              1);

    UucpLock moved = std::move(lock);
    // The moved-from lock names no file any more, so only the new owner has one to release.
    EXPECT_EQ(lock.File(), "");
    EXPECT_EQ(moved.File(), LockFile(0).string());
    moved.Release();
    EXPECT_FALSE(fs::exists(LockFile(0)));
}

// Another process that found the lock gone and took its own keeps it.
TEST_F(LockFolders, ALockReplacedMeanwhileIsLeftToItsNewHolder) {
    UucpLock lock;
    ASSERT_FALSE(lock.Take(device(), roots.lockDirs).has_value());
    fs::remove(LockFile(0));
    // Stands for another process's lock under the same name; Release must notice that the file is
    // no longer the one it wrote.
    std::ofstream(LockFile(0)) << AsciiLock(1);
    lock.Release();
    EXPECT_EQ(FileContents(LockFile(0)), AsciiLock(1));
}

// Two locks of this process on one device: the second is refused, by name.
TEST_F(LockFolders, ThisProcesssOwnLockHoldsToo) {
    UucpLock first, second;
    ASSERT_FALSE(first.Take(device(), roots.lockDirs).has_value());
    const auto obstacle = second.Take(device(), roots.lockDirs);
    ASSERT_TRUE(obstacle.has_value());
    EXPECT_EQ(obstacle->kind, LockObstacle::Kind::held);
    // The pid in the file is the caller's own, and that is no reason to take the lock as free.
    EXPECT_EQ(obstacle->pid, ::getpid());
    EXPECT_EQ(second.File(), "");
    EXPECT_EQ(FileContents(LockFile(0)), AsciiLock(::getpid()));
}

TEST_F(LockFolders, NothingIsLockedForADeviceThatIsNotThere) {
    UucpLock lock;
    // No obstacle does not prove that a lock is held: here nothing was locked, and only the empty
    // File tells.
    EXPECT_FALSE(lock.Take("/dev/ttyUSB-not-there", roots.lockDirs).has_value());
    EXPECT_EQ(lock.File(), "");
    EXPECT_TRUE(fs::is_empty(roots.lockDirs[0]));
}

// The user may write in none of the folders: the lock is a courtesy to other
// programs, and the exclusive opening still keeps them off.
TEST_F(LockFolders, NoFolderToWriteInLocksNothingAndRefusesNothing) {
    // Run in the child below, because mode 0555 would not stop root from writing. The fixture's
    // destructor gives the permissions back.
    for (const std::string& folder : roots.lockDirs) fs::permissions(folder, fs::perms(0555));
    const std::string answer = InUnprivilegedChild([&] {
        UucpLock lock;
        const bool refused = lock.Take(device(), roots.lockDirs).has_value();
        return std::string(refused ? "refused" : "not refused") + ", file \"" + lock.File() + "\"";
    });
    EXPECT_EQ(answer, "not refused, file \"\"");
}

}  // namespace
