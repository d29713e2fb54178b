// Why a device cannot be opened, told from a private tree of process views
// and from real files for what the devices themselves say.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "pty_peer.h"
#include "serial/port_problem.h"

using namespace vantiro;

namespace {

namespace fs = std::filesystem;

// A device node nobody has: the probes look only at the tree for it.
const std::string kAdapter = "/dev/ttyUSB7";
constexpr long kOtherPid = 4242;  // a process that exists in the tree only

// Replaces every key in text. The search goes on one character past the start of the text just put
// in, so value must not hold the key itself, and two keys side by side need a value that is not
// empty. "{dev}: Stale handle" with "/tmp/x" for {dev} gives "/tmp/x: Stale handle".
std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        text.replace(at, key.size(), value);
    return text;
}

// proc/<pid>/{comm,fd/<n>} under a temporary root.
class ProbeTree : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    // GoogleTest builds a new fixture for each test, hence no test sees another's processes.
    ProbeTree() {
        char pattern[] = "/tmp/vantiro-probe-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(root_ / "proc");
        roots.proc = (root_ / "proc").string();
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the devices that
    // the descriptors point to stay untouched.
    ~ProbeTree() override { fs::remove_all(root_); }

    // Makes the fd directory even for a process that gets no descriptors. The name is written with
    // a line end, as the kernel does in comm, while the tests expect it back without one.
    void AddProcess(long pid, const std::string& comm) {
        fs::create_directories(root_ / "proc" / std::to_string(pid) / "fd");
        std::ofstream(root_ / "proc" / std::to_string(pid) / "comm") << comm << '\n';
    }
    // AddProcess must have run for pid, since create_symlink makes no parent directories and
    // throws without them. The target need not exist: a dangling link still carries the device's
    // path.
    void AddDescriptor(long pid, int fd, const std::string& target) {
        fs::create_symlink(target,
                           root_ / "proc" / std::to_string(pid) / "fd" / std::to_string(fd));
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

    // Handed to FindHolder and ExplainRefusal so that they search this tree for processes instead
    // of the machine's own /proc.
    ProbeRoots roots;

private:
    fs::path root_;
};

// ---------------------------------------------------------------------------

struct KindCase {
    // Becomes the last part of the test's name, so it has to be unique within the list and made of
    // letters, digits or underscores.
    const char* name;
    int error;
    PortRefusal kind;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name << ": errno " << c.error << " -> kind " << static_cast<int>(c.kind);
}

class RefusalKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(RefusalKinds, FollowTheSystemsErrorNumber) {
    EXPECT_EQ(RefusalKind(GetParam().error), GetParam().kind);
}

// The last two rows pin the fallback: no error at all (0) and an error number without a refusal of
// its own (ENOMEM) both end up as other.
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

enum class OpenBy { nobody, other, self };

struct HolderCase {
    const char* name;
    OpenBy open;
    bool found;  // the other process
};

// The strings are indexed by the value of OpenBy, so their order has to follow the enumerators.
void PrintTo(const HolderCase& c, std::ostream* os) {
    static const char* const kOpens[] = {"nobody has it open", "another process has it open",
                                         "only this process has it open"};
    *os << c.name << ": " << kOpens[static_cast<int>(c.open)] << " -> "
        << (c.found ? "the opener" : "nobody");
}

// ProbeTree already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Holders : public ProbeTree, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(Holders, AreAnotherProcessWithTheDeviceOpen) {
    const HolderCase& c = GetParam();
    // Both processes are in the tree in every case, and the other one always has /dev/null open. A
    // search that reports a process merely for being there, or for having some descriptor, fails
    // on NoOne.
    AddProcess(kOtherPid, "screen");
    AddProcess(::getpid(), "vantiro");
    AddDescriptor(kOtherPid, 0, "/dev/null");
    if (c.open == OpenBy::other) AddDescriptor(kOtherPid, 5, kAdapter);
    // Uses the real pid of the test, as that is how a search can tell its own descriptors from
    // another process's.
    if (c.open == OpenBy::self) AddDescriptor(::getpid(), 5, kAdapter);

    const std::optional<PortHolder> holder = FindHolder(kAdapter, roots);
    // Has to be an ASSERT: it ends the test before an empty result is dereferenced below.
    ASSERT_EQ(holder.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(holder->pid, kOtherPid);
        EXPECT_EQ(holder->name, "screen");
    }
}

INSTANTIATE_TEST_SUITE_P(, Holders,
                         ::testing::Values(HolderCase{"NoOne", OpenBy::nobody, false},
                                           HolderCase{"Opener", OpenBy::other, true},
                                           HolderCase{"OwnDescriptor", OpenBy::self, false}),
                         [](const ::testing::TestParamInfo<HolderCase>& info) {
                             return std::string(info.param.name);
                         });

// Its other end keeps the line up; the slave open elsewhere holds nothing.
TEST_F(ProbeTree, PseudoTerminalsHaveNoOpenerToName) {
    PtyPeer peer;
    // Same layout as the Opener case, which does yield a holder; only the kind of device differs,
    // so the empty answer comes from the path being a pseudo-terminal's.
    AddProcess(kOtherPid, "vantiro-sim");
    AddDescriptor(kOtherPid, 3, peer.SlavePath());
    EXPECT_FALSE(FindHolder(peer.SlavePath(), roots).has_value());
}

// ---------------------------------------------------------------------------

enum class Device { missing, groupMayUse, ownerOnly };

struct ExplainCase {
    const char* name;
    // Passed straight to ExplainRefusal; the test never tries to open the device, so kind and
    // device must be chosen to fit each other.
    PortRefusal kind;
    Device device;
    bool opened;  // by another process, named screen
    // Shows up in the expected text only for settingsRefused and other; the remaining kinds
    // replace it with advice of their own.
    const char* systemReason;
    // {dev} the device, {group} its group.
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
        // The mode is set after creation because the umask would trim it at creation. 0660 lets
        // the group read and write, 0600 only the owner, and that difference selects between the
        // two noPermission texts.
        ASSERT_EQ(::chmod(device.c_str(), c.device == Device::groupMayUse ? 0660 : 0600), 0);
    }
    if (c.opened) {
        AddProcess(kOtherPid, "screen");
        AddDescriptor(kOtherPid, 4, device);
    }
    // Zeroed because stat fails for a missing device and its result is not checked. The group then
    // looked up is that of gid 0, which does no harm as the text for Absent has no {group}.
    struct stat info {};
    ::stat(device.c_str(), &info);
    const group* owners = ::getgrgid(info.st_gid);
    std::string expected = Replaced(c.text, "{dev}", device);
    // getgrgid returns null for a gid without an entry in the group database, hence the guard
    // before gr_name is read.
    expected = Replaced(expected, "{group}", owners ? owners->gr_name : "");
    EXPECT_EQ(ExplainRefusal(c.kind, device, c.systemReason, roots), expected);
}

// BusyNamed spells out "screen (pid 4242)", so it must change together with kOtherPid and the name
// given to AddProcess in the test body.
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
                    "{dev} is in use by screen (pid 4242): end it to free the port. "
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

}  // namespace
