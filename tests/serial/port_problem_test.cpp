// Why a device cannot be opened, told from a private tree of lock files and
// process views, and from real files for what the devices themselves say.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/port_path.h"
#include "pty_peer.h"
#include "serial/port_problem.h"

using namespace vantiro;

namespace {

namespace fs = std::filesystem;

// A device node nobody has: the probes look only at the tree for it.
const std::string kAdapter = "/dev/ttyUSB7";
constexpr long kOtherPid = 4242;  // a process that exists in the tree only

// A process that has ended: its pid is free, its lock file stale.
long EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        text.replace(at, key.size(), value);
    return text;
}

// proc/<pid>/{comm,fd/<n>} and a lock directory, under a temporary root.
class ProbeTree : public ::testing::Test {
protected:
    ProbeTree() {
        char pattern[] = "/tmp/vantiro-probe-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(root_ / "proc");
        fs::create_directories(root_ / "lock");
        roots.proc = (root_ / "proc").string();
        roots.lockDirs = {(root_ / "lock").string()};
    }
    ~ProbeTree() override { fs::remove_all(root_); }

    void AddProcess(long pid, const std::string& comm) {
        fs::create_directories(root_ / "proc" / std::to_string(pid) / "fd");
        std::ofstream(root_ / "proc" / std::to_string(pid) / "comm") << comm << '\n';
    }
    void AddDescriptor(long pid, int fd, const std::string& target) {
        fs::create_symlink(target,
                           root_ / "proc" / std::to_string(pid) / "fd" / std::to_string(fd));
    }
    // As Qt writes it: pid, program, host; lockdev pads the pid to ten places.
    void AddLock(const std::string& name, long pid) {
        std::ofstream(root_ / "lock" / name) << "      " << pid << "\nholder\nhost\n";
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

    ProbeRoots roots;

private:
    fs::path root_;
};

// ---------------------------------------------------------------------------

struct KindCase {
    const char* name;
    int error;
    PortRefusal kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name << ": errno " << c.error << " -> kind " << static_cast<int>(c.kind);
}

class RefusalKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(RefusalKinds, FollowTheSystemsErrorNumber) {
    EXPECT_EQ(RefusalKind(GetParam().error), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    , RefusalKinds,
    ::testing::Values(KindCase{"NoSuchFile", ENOENT, PortRefusal::absent},
                      KindCase{"NoSuchDevice", ENODEV, PortRefusal::absent},
                      KindCase{"NoSuchAddress", ENXIO, PortRefusal::absent},
                      KindCase{"PortWithoutHardware", EIO, PortRefusal::absent},
                      KindCase{"AccessDenied", EACCES, PortRefusal::noPermission},
                      KindCase{"NotPermitted", EPERM, PortRefusal::noPermission},
                      KindCase{"Busy", EBUSY, PortRefusal::busy},
                      KindCase{"Unknown", 0, PortRefusal::other},
                      KindCase{"OutOfMemory", ENOMEM, PortRefusal::other}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

enum class LockBy { nobody, liveOther, ended, self };
enum class OpenBy { nobody, other, self };
enum class Found { nobody, lockHolder, opener };

struct HolderCase {
    const char* name;
    LockBy lock;
    OpenBy open;
    Found found;
};

void PrintTo(const HolderCase& c, std::ostream* os) {
    static const char* const kLocks[] = {"no lock", "lock of a live process", "stale lock",
                                         "own lock"};
    static const char* const kOpens[] = {"nobody has it open", "another process has it open",
                                         "only this process has it open"};
    static const char* const kFound[] = {"nobody", "the lock's holder", "the opener"};
    *os << c.name << ": " << kLocks[static_cast<int>(c.lock)] << ", "
        << kOpens[static_cast<int>(c.open)] << " -> " << kFound[static_cast<int>(c.found)];
}

class Holders : public ProbeTree, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(Holders, AreTheLiveLockHolderElseAnotherOpener) {
    const HolderCase& c = GetParam();
    const long parent = ::getppid();  // alive, and not this process
    AddProcess(parent, "minicom");
    AddProcess(kOtherPid, "screen");
    AddProcess(::getpid(), "vantiro");
    AddDescriptor(kOtherPid, 0, "/dev/null");
    switch (c.lock) {
        case LockBy::nobody: break;
        case LockBy::liveOther: AddLock("LCK..ttyUSB7", parent); break;
        case LockBy::ended: AddLock("LCK..ttyUSB7", EndedPid()); break;
        case LockBy::self: AddLock("LCK..ttyUSB7", ::getpid()); break;
    }
    if (c.open == OpenBy::other) AddDescriptor(kOtherPid, 5, kAdapter);
    if (c.open == OpenBy::self) AddDescriptor(::getpid(), 5, kAdapter);

    const std::optional<PortHolder> holder = FindHolder(kAdapter, roots);
    switch (c.found) {
        case Found::nobody: EXPECT_FALSE(holder.has_value()); break;
        case Found::lockHolder:
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->pid, parent);
            EXPECT_EQ(holder->name, "minicom");
            break;
        case Found::opener:
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->pid, kOtherPid);
            EXPECT_EQ(holder->name, "screen");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , Holders,
    ::testing::Values(
        HolderCase{"NoOne", LockBy::nobody, OpenBy::nobody, Found::nobody},
        HolderCase{"LiveLock", LockBy::liveOther, OpenBy::nobody, Found::lockHolder},
        HolderCase{"StaleLock", LockBy::ended, OpenBy::nobody, Found::nobody},
        HolderCase{"OwnLock", LockBy::self, OpenBy::nobody, Found::nobody},
        HolderCase{"Opener", LockBy::nobody, OpenBy::other, Found::opener},
        HolderCase{"OwnDescriptor", LockBy::nobody, OpenBy::self, Found::nobody},
        HolderCase{"LockBeforeOpener", LockBy::liveOther, OpenBy::other, Found::lockHolder},
        HolderCase{"StaleLockButOpener", LockBy::ended, OpenBy::other, Found::opener}),
    [](const ::testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });

TEST_F(ProbeTree, PseudoTerminalsAreHeldOnlyByTheirLockFile) {
    PtyPeer peer;  // this process has the slave open too: it is not counted
    const std::string& slave = peer.SlavePath();
    AddProcess(kOtherPid, "vantiro-sim");
    AddDescriptor(kOtherPid, 3, slave);
    EXPECT_FALSE(FindHolder(slave, roots).has_value());
    EXPECT_EQ(DeviceProblem(slave, roots), "");

    const long parent = ::getppid();
    AddProcess(parent, "picocom");
    AddLock("LCK.." + Replaced(slave.substr(5), "/", "_"), parent);  // LCK..pts_N
    const std::optional<PortHolder> holder = FindHolder(slave, roots);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->name, "picocom");
}

// ---------------------------------------------------------------------------

enum class Device { missing, groupMayUse, ownerOnly };

struct ExplainCase {
    const char* name;
    PortRefusal kind;
    Device device;
    bool locked;  // by a live process named minicom
    const char* systemReason;
    // {dev} the device, {group} its group, {pid} the lock's holder.
    const char* text;
};

void PrintTo(const ExplainCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.text << '"';
}

class Explanations : public ProbeTree, public ::testing::WithParamInterface<ExplainCase> {};

TEST_P(Explanations, SayWhatStandsInTheWayAndWhatToDo) {
    const ExplainCase& c = GetParam();
    const std::string device = Path("ttyUSB7");
    if (c.device != Device::missing) {
        std::ofstream(device).put('\n');
        ASSERT_EQ(::chmod(device.c_str(), c.device == Device::groupMayUse ? 0660 : 0600), 0);
    }
    const long parent = ::getppid();
    if (c.locked) {
        AddProcess(parent, "minicom");
        AddLock("LCK.." + Replaced(device, "/", "_"), parent);  // outside /dev: the whole path
    }
    struct stat info {};
    ::stat(device.c_str(), &info);
    const group* owners = ::getgrgid(info.st_gid);
    std::string expected = Replaced(c.text, "{dev}", device);
    expected = Replaced(expected, "{group}", owners ? owners->gr_name : "");
    expected = Replaced(expected, "{pid}", std::to_string(parent));
    EXPECT_EQ(ExplainRefusal(c.kind, device, c.systemReason, roots), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , Explanations,
    ::testing::Values(
        ExplainCase{"Absent", PortRefusal::absent, Device::missing, false, "No such file",
                    "{dev} is not present (unplugged?)"},
        ExplainCase{"NoPermissionGroupMayUse", PortRefusal::noPermission, Device::groupMayUse,
                    false, "Permission denied",
                    "no permission to open {dev}, which belongs to group {group}: add yourself "
                    "to it (sudo usermod -aG {group} $USER), then log out and in again"},
        ExplainCase{"NoPermissionOwnerOnly", PortRefusal::noPermission, Device::ownerOnly, false,
                    "Permission denied",
                    "no permission to open {dev}, which only its owner may use: ask an "
                    "administrator to give it to a group such as dialout"},
        ExplainCase{"BusyNamed", PortRefusal::busy, Device::groupMayUse, true, "",
                    "{dev} is in use by minicom (pid {pid}): end it to free the port. "
                    "ModemManager and brltty are known to grab serial adapters (sudo systemctl "
                    "stop ModemManager; sudo apt remove brltty)"},
        ExplainCase{"BusyUnknown", PortRefusal::busy, Device::groupMayUse, false, "",
                    "{dev} is in use by another program. ModemManager and brltty are known to "
                    "grab serial adapters (sudo systemctl stop ModemManager; sudo apt remove "
                    "brltty)"},
        ExplainCase{"SettingsRefused", PortRefusal::settingsRefused, Device::groupMayUse, false,
                    "Invalid argument", "{dev} does not take the line settings: Invalid argument"},
        ExplainCase{"Other", PortRefusal::other, Device::groupMayUse, false, "Stale handle",
                    "{dev}: Stale handle"}),
    [](const ::testing::TestParamInfo<ExplainCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(ProbeTree, APortProblemIsSeenWithoutOpeningTheDevice) {
    const std::string free = Path("ttyUSB7");
    std::ofstream(free).put('\n');
    EXPECT_EQ(DeviceProblem(free, roots), "");

    EXPECT_EQ(DeviceProblem(Path("ttyUSB9"), roots),
              Path("ttyUSB9") + " is not present (unplugged?)");
    // A COMn link whose adapter is gone names the adapter, not itself.
    fs::create_symlink("ttyACM0", Path("COM3"));
    EXPECT_EQ(DeviceBehind(Path("COM3")), Path("ttyACM0"));
    EXPECT_EQ(DeviceProblem(Path("COM3"), roots), Path("ttyACM0") + " is not present (unplugged?)");

    AddProcess(kOtherPid, "screen");
    AddDescriptor(kOtherPid, 4, free);
    EXPECT_EQ(DeviceProblem(free, roots).rfind(free + " is in use by screen (pid 4242)", 0), 0u)
        << DeviceProblem(free, roots);
}

}  // namespace
