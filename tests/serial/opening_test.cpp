/*
 * Checks when a serial port on a pseudo-terminal opens, when it is refused, and what the refusal
 * says. Most tests turn an opening into one string through OpeningOf and compare its start, so the
 * kind of refusal and the wording of its reason are tested together. Rival claims come from a
 * second transport, a lock file, a bare descriptor or another process. Where root would get past a
 * check, the opening is tried in a child process without privileges. The last steps often withdraw
 * the claim and open again.
 */
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "fake_transport.h"
#include "link/device_link.h"
#include "lock_contents.h"
#include "pty_port_fixture.h"
#include "report_log.h"
#include "serial/port_problem.h"
#include "serial/uucp_lock.h"
#include "unprivileged_child.h"

using namespace vantiro;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new kind. Both `other` and a value outside the enumeration end at the final return.
const char* KindName(PortRefusal kind) {
    switch (kind) {
        case PortRefusal::absent: return "absent";
        case PortRefusal::busy: return "busy";
        case PortRefusal::noPermission: return "no permission";
        case PortRefusal::settingsRefused: return "settings refused";
        case PortRefusal::other: break;
    }
    return "other";
}

// What SetActive(true) answers: "open", or the refusal's kind and reason.
std::string OpeningOf(SerialTransport& device) {
    // Only EComm32Error becomes text; an exception of another type goes on to the test and fails
    // it. A refusal reads like "busy: <device> is in use by ...", with the kind before the first
    // colon.
    try {
        device.SetActive(true);
    } catch (const EComm32Error& error) {
        return std::string(KindName(error.kind())) + ": " + error.what();
    }
    return "open";
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& head) {
    // Starting the backward search at position 0 leaves that position as the only possible match,
    // so text further along cannot satisfy it.
    return text.rfind(head, 0) == 0;
}

struct Refusal {
    const char* name;
    bool held;           // by another opener; otherwise the device is missing
    const char* reason;  // what the log says of it
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name << ": " << (r.held ? "held by another opener" : "missing") << ", \"" << r.reason
        << '"';
}

// A lock file another program keeps for the device, in the folder where
// this user's programs take their locks; removed at the end.
class ForeignLock {
public:
    // Takes the first lock folder this user can both write to and search, and builds the file name
    // with LockFileName, so the port under test meets the lock where it looks for one. The tests
    // need at least one such folder.
    ForeignLock(const std::string& device, const std::string& contents) {
        for (const std::string& folder : ProbeRoots{}.lockDirs) {
            if (::access(folder.c_str(), W_OK | X_OK) != 0) continue;
            file_ = folder + "/" + LockFileName(device);
            break;
        }
        // The temporary stream is closed at the end of this statement, so the contents are in the
        // file before the test opens the port. Binary mode keeps the 4-byte pid form unchanged.
        std::ofstream(file_, std::ios::binary) << contents;
    }
    // The file may already be gone, as after the stale lock test, where closing the port removes
    // it; the result of the removal is not looked at.
    ~ForeignLock() { std::remove(file_.c_str()); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// The pty's slave, opened by another program.
class OtherOpener {
public:
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process. A failed
    // open leaves -1, which the destructor skips and on which the flock and ioctl assertions fail.
    explicit OtherOpener(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~OtherOpener() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherOpener(const OtherOpener&) = delete;
    OtherOpener& operator=(const OtherOpener&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The component on the pty's COM3 in a child process of the unprivileged
// user, which may open the pty unless the pty's mode says otherwise: what
// its opening answers.
std::string UnprivilegedOpeningOf(const PtyPeer& peer, mode_t slaveMode = 0666) {
    // Run as root, the child is a different user and must be able to search the folder that holds
    // the COM3 link.
    if (AsRoot()) ::chmod(peer.PortDirPath().c_str(), 0755);
    ::chmod(peer.SlavePath().c_str(), slaveMode);
    return InUnprivilegedChild([&] {
        SerialTransport other(peer.PortDirPath());
        other.SetPortNo(3);
        return OpeningOf(other);
    });
}

class LinkOnARefusedPortTest : public ::testing::TestWithParam<Refusal> {
protected:
    PtyPeer peer;     // its COM3 is a pty
    PortDir missing;  // its COM3 names nothing
};

}  // namespace

TEST_P(LinkOnARefusedPortTest, OpenPortShowsThePortErrorAndLogsTheReason) {
    const Refusal& refusal = GetParam();
    missing.Link(3, missing.Path() + "/no-such-device");
    // Declared before the device under test and so destroyed after it: in the held case the port
    // stays taken for as long as the link exists.
    SerialTransport holder(peer.PortDirPath());
    holder.SetPortNo(3);
    if (refusal.held) holder.SetActive(true);

    SerialTransport device(refusal.held ? peer.PortDirPath() : missing.Path());
    FakeDisplay display;
    DeviceLink link(device, display);
    link.SetActiveSettings({3, 9600, 0, 8, 2});
    ReportLog reports;
    link.SetObserver(&reports);
    link.OpenPort();
    const std::string log = reports.Take();

    EXPECT_FALSE(link.PortOpen());
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(display.Row1(), "Error");
    EXPECT_EQ(display.Row2(), "Can't Open - COM3");
    EXPECT_EQ(display.CursorRow(), "");
    EXPECT_TRUE(Holds(log, refusal.reason)) << log;
    EXPECT_TRUE(Holds(log, "vantiro: cannot open COM3: ")) << log;
    EXPECT_TRUE(Holds(log, "(trying again every second)")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    , LinkOnARefusedPortTest,
    ::testing::Values(Refusal{"Missing", false, "/no-such-device is not present (unplugged?)"},
                      Refusal{"HeldByAnotherOpener", true, "is in use by "}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(PtyPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    device.SetActive(true);
    SerialTransport other(peer.PortDirPath());
    other.SetPortNo(3);
    EXPECT_TRUE(StartsWith(OpeningOf(other), "busy: " + peer.SlavePath() + " is in use"));
    EXPECT_FALSE(other.Active());
    EXPECT_TRUE(device.Active());
    // The same refused object is tried again, so a refusal must leave nothing behind that would
    // block its next opening.
    device.SetActive(false);
    EXPECT_EQ(OpeningOf(other), "open");
}

// COM3 and COM4 both lead to the pty: the lock belongs to the device, not
// to the name it was opened by.
TEST_F(PtyPortTest, TwoNamesOfOneDeviceShareItsLock) {
    peer.LinkAlso(4);
    device.SetActive(true);
    SerialTransport other(peer.PortDirPath());
    other.SetPortNo(4);
    EXPECT_TRUE(StartsWith(OpeningOf(other), "busy: " + peer.SlavePath() + " is in use"));
}

TEST_F(PtyPortTest, AnotherProcessAndThisOneCannotBothHoldThePort) {
    const QStringList arguments{QString::fromStdString(peer.PortDirPath()), "3"};
    QProcess holder;
    holder.start(PORT_HOLDER, arguments);
    // Waiting for the holder's "open" line settles the order: without it this process could take
    // the port first.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "open");
    // Named by its lock file.
    const std::string refusal = OpeningOf(device);
    EXPECT_TRUE(
        StartsWith(refusal, "busy: " + peer.SlavePath() + " is in use by port_holder (pid " +
                                std::to_string(holder.processId()) + "), which holds its lock "))
        << refusal;
    // The end of its input tells the holder to finish, and waiting for its exit ensures that its
    // claim is gone before the next opening.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));

    EXPECT_EQ(OpeningOf(device), "open");
    // The roles are now reversed: this process holds the port, and the other must exit with 1 and
    // name this process's pid.
    QProcess refused;
    refused.start(PORT_HOLDER, arguments);
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 1);
    const std::string answer = refused.readAllStandardOutput().trimmed().toStdString();
    EXPECT_TRUE(Holds(answer, "(pid " + std::to_string(::getpid()) + ")")) << answer;
}

TEST_F(PtyPortTest, ADeviceGoneWhileReadingLeavesThePortClosedAndTheQueueReadable) {
    device.SetActive(true);
    peer.Send("hello");
    // All five bytes must have arrived before the hangup, or the later reads could come up short.
    // Two are read first, so "llo" is what remains to be read after the device has gone.
    ASSERT_TRUE(peer.AwaitWaiting(5));
    EXPECT_EQ(ReadAll(2), "he");
    peer.Hangup();
    EXPECT_EQ(ReadAll(), "llo");
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(ReadAll(), "");
}

TEST_F(PtyPortTest, ADeviceGoneWhileWritingLeavesThePortClosedAndTheBytesQueued) {
    device.SetActive(true);
    peer.Hangup();
    EXPECT_EQ(Write("LCD"), 3);
    EXPECT_FALSE(device.Active());
    // The three bytes of "LCD" still take up room, so only 252 of the 300 are accepted: 3 + 252 =
    // 255.
    EXPECT_EQ(Write(Numbered(300)), 252);
}

// ---------------------------------------------------------------------------
// Other programs' claims on the device: each keeps the port closed, and none
// is taken over.

class LockedByALiveProcessTest : public PtyPortTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockedByALiveProcessTest, KeepsThePortClosedAndTheLockAsItWas) {
    // The parent is a running process other than this one, so the lock can be taken neither for a
    // stale one nor for the test's own.
    const long holder = ::getppid();
    const std::string contents =
        GetParam() ? BinaryLock(static_cast<int32_t>(holder)) : AsciiLock(holder);
    ForeignLock lock(peer.SlavePath(), contents);
    const std::string refusal = OpeningOf(device);
    EXPECT_TRUE(StartsWith(refusal, "busy: " + peer.SlavePath() + " is in use by ")) << refusal;
    EXPECT_TRUE(Holds(refusal, "(pid " + std::to_string(holder) + ")")) << refusal;
    EXPECT_TRUE(Holds(refusal, "which holds its lock " + lock.file())) << refusal;
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(FileContents(lock.file()), contents);
}

INSTANTIATE_TEST_SUITE_P(, LockedByALiveProcessTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BinaryPid" : "AsciiPid");
                         });

TEST_F(PtyPortTest, AStaleLockGivesWayToThisProcesssOwnWhileThePortIsOpen) {
    ForeignLock lock(peer.SlavePath(), AsciiLock(EndedPid()));
    EXPECT_EQ(OpeningOf(device), "open");
    // The same path must now hold this process's pid in the padded ASCII form: pid 4321 would be
    // six spaces, the four digits and a newline.
    EXPECT_EQ(FileContents(lock.file()), AsciiLock(::getpid()));
    device.SetActive(false);
    EXPECT_FALSE(std::filesystem::exists(lock.file()));
}

// As picocom locks the device.
TEST_F(PtyPortTest, ADescriptorLockOfAnotherProgramIsBusy) {
    OtherOpener other(peer.SlavePath());
    // A flock belongs to the open file description, so a second opening conflicts with it even
    // within one process, and no child is needed here. LOCK_NB makes an unexpected holder fail the
    // assertion instead of hanging the test.
    ASSERT_EQ(::flock(other.fd(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(StartsWith(OpeningOf(device),
                           "busy: " + peer.SlavePath() + " is in use by another program"));
    // Only the lock is dropped; the other descriptor stays open, which by itself must not make the
    // port busy.
    ASSERT_EQ(::flock(other.fd(), LOCK_UN), 0);
    EXPECT_EQ(OpeningOf(device), "open");
}

TEST_F(PtyPortTest, AnExclusiveOpeningOfAnotherProgramIsBusy) {
    OtherOpener other(peer.SlavePath());
    // TIOCEXCL makes further opens fail with EBUSY, except for root, hence the unprivileged child.
    // The mode belongs to the terminal, not the descriptor, so it is lifted explicitly below.
    ASSERT_EQ(::ioctl(other.fd(), TIOCEXCL), 0);
    EXPECT_TRUE(StartsWith(UnprivilegedOpeningOf(peer),
                           "busy: " + peer.SlavePath() + " is in use by another program"));
    ASSERT_EQ(::ioctl(other.fd(), TIOCNXCL), 0);
    EXPECT_EQ(UnprivilegedOpeningOf(peer), "open");
}

// Programs that keep no lock are kept off by the exclusive mode.
TEST_F(PtyPortTest, WhileThePortIsOpenNoOtherProgramMayOpenTheDevice) {
    device.SetActive(true);
    // With the mode bits open to everyone, the child's failure can only be put down to the
    // exclusive mode, not to EACCES.
    if (AsRoot()) ::chmod(peer.SlavePath().c_str(), 0666);
    const std::string answer = InUnprivilegedChild([&] {
        // The error text is made inside the child, because its errno is not visible to the parent
        // process.
        const int fd = ::open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0 ? std::string("opened") : std::string(std::strerror(errno));
    });
    EXPECT_EQ(answer, std::strerror(EBUSY));
}

TEST_F(PtyPortTest, ADeviceTheUserMayNotOpenIsRefusedForWantOfPermission) {
    // Mode 0 denies even the owner. The phrase appears twice because the first is the kind and the
    // second begins the reason.
    EXPECT_TRUE(StartsWith(UnprivilegedOpeningOf(peer, 0),
                           "no permission: no permission to open " + peer.SlavePath() + ", "));
}

// The pty's other end keeps the terminal open: the exclusive mode would
// outlive the port's close, and no one but root could open it again.
TEST_F(PtyPortTest, TheExclusiveModeGoesWithTheClose) {
    device.SetActive(true);
    device.SetActive(false);
    EXPECT_EQ(UnprivilegedOpeningOf(peer), "open");
}
