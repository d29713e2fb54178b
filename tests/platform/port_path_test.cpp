/*
 * Checks how a port number becomes the name that is opened, the device behind it and the line that
 * people read. PortFor picks the port from an entry, a list of ports present or a fallback name;
 * PortDevicePath gives just the name to open, DeviceBehind follows links from a name to its
 * device, and PortSummary words the result. Windows has its own short set of tests, as the number
 * alone fixes the device there. The other tests build links, files and a fake machine in scratch
 * directories, which must be in place before the call under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/app_dir.h"
#include "platform/port_path.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// The device is written as a C++ literal, so each backslash of the name appears twice.
struct WindowsPortCase {
    int port;
    const char* device;
};

void PrintTo(const WindowsPortCase& c, std::ostream* os) {
    *os << "COM" << c.port;
}

class WindowsPort : public ::testing::TestWithParam<WindowsPortCase> {};

// The port's entry beside the program changes nothing here: on Windows it
// can only name a port on the network, which the opening chooses by.
TEST_P(WindowsPort, IsTheDeviceOfThatNumber) {
    ScratchDir dir;
    // The file has the very name an entry for this port would have, and content that is no
    // address, so the second expectation shows that it is not looked at.
    std::ofstream(dir.path() / PortEntryName(GetParam().port)) << "not a port";
    EXPECT_EQ(PortDevicePath(GetParam().port), GetParam().device);
    EXPECT_EQ(PortDevicePath(GetParam().port, dir.path().string()), GetParam().device);
}

// The prefix matters from COM10 on: Windows opens COM1 to COM9 by their bare names too, but higher
// numbers only with it.
INSTANTIATE_TEST_SUITE_P(Ports, WindowsPort,
                         ::testing::Values(WindowsPortCase{1, "\\\\.\\COM1"},
                                           WindowsPortCase{8, "\\\\.\\COM8"},
                                           WindowsPortCase{10, "\\\\.\\COM10"}),
                         [](const auto& info) { return "COM" + std::to_string(info.param.port); });

TEST(WindowsPortDescription, IsWhatTheSystemListsForIt) {
    const std::vector<SerialPort> present = {
        {"\\\\.\\COM12", "\\\\.\\COM12", "USB Serial Port (COM12)"}};
    // The port is found by its name and not by its place in the list: it is the only one present,
    // and still number 12.
    EXPECT_EQ(PortFor(12, "", present).description, "USB Serial Port (COM12)");
    EXPECT_EQ(PortSummary(PortFor(12, "", present)), "\\\\.\\COM12 - USB Serial Port (COM12)");
    // A port that the system does not list still gets its device name, with an empty description.
    EXPECT_EQ(PortFor(2, "", present), (SerialPort{"\\\\.\\COM2", "\\\\.\\COM2", ""}));
}

#else

// ---------------------------------------------------------------------------
// Which port COMn is: an entry of its name in the program's directory, else
// the n-th port present, else the old name of a port of that number.

struct MappingCase {
    // The steps of a row are functions because the paths in them depend on the scratch directory,
    // which exists only once the test runs.
    const char* name;
    int port;
    // Made in the scratch directory: app/ is the program's directory; the
    // ports present may lead to files made here.
    std::function<void(const fs::path& scratch)> prepare;
    std::function<std::vector<SerialPort>(const fs::path& scratch)> present;
    std::function<SerialPort(const fs::path& scratch)> expected;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << c.name << " (COM" << c.port << ")";
}

class PortMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PortMapping, AnEntryWinsThenTheNthPortPresentThenTheOldName) {
    const MappingCase& c = GetParam();
    ScratchDir scratch;
    // Resolves links in the path of the temporary directory itself. Devices come back with their
    // links followed, so an unresolved root would make equal paths differ as text.
    const fs::path root = fs::canonical(scratch.path());
    fs::create_directory(root / "app");
    c.prepare(root);
    // The list of ports is an argument, so the file that its adapter's node stands for is made
    // before PortFor looks at any entry leading there.
    EXPECT_EQ(PortFor(c.port, (root / "app").string(), c.present(root)), c.expected(root));
}

void Nothing(const fs::path&) {}

std::vector<SerialPort> NonePresent(const fs::path&) {
    return {};
}

// A built-in port and an adapter, the adapter's node a file of the scratch
// directory so that entries can lead to it.
std::vector<SerialPort> TwoPresent(const fs::path& s) {
    // Opening the stream creates the file, or empties it if it is there, so this can run twice in
    // one test: once for the list and once for the expected port.
    std::ofstream(s / "ttyUSB0") << "";
    return {{"/dev/ttyS0", "/dev/ttyS0", "Built-in serial port"},
            {"/dev/serial/by-id/usb-FTDI", (s / "ttyUSB0").string(), "FT232R USB UART"}};
}

std::function<SerialPort(const fs::path&)> Is(const SerialPort& port) {
    // Captured by value, since the port is usually a temporary that is gone long before the test
    // calls the function.
    return [port](const fs::path&) { return port; };
}

// The index counts from 0 and ports from 1, so COM2 is expected as index 1.
std::function<SerialPort(const fs::path&)> Present(size_t index) {
    return [index](const fs::path& s) { return TwoPresent(s)[index]; };
}

std::function<SerialPort(const fs::path&)> Entry(const char* name, const std::string& leadsTo,
                                                 const char* description) {
    // Expects the entry's own path as the name opened, and one of three devices. With no target it
    // is the entry itself, as for a plain file; a target under /dev stays as written; any other
    // lies in the scratch directory, so "ttyUSB0" becomes the file of that name there.
    return [=](const fs::path& s) {
        const std::string entry = (s / "app" / name).string();
        const std::string device = leadsTo.empty() ? entry : (s / leadsTo).string();
        return SerialPort{entry, leadsTo.rfind("/dev", 0) == 0 ? leadsTo : device, description};
    };
}

std::function<void(const fs::path&)> LinkEntry(const char* name, const std::string& target) {
    return [=](const fs::path& s) {
        // A link can be made to a target that does not exist, which is how the dangling rows get
        // theirs.
        fs::create_symlink(target.rfind("/dev", 0) == 0 ? fs::path(target) : s / target,
                           s / "app" / name);
    };
}

// With two ports present, COM1 and COM2 are the first and second of them, and COM3 falls back to
// /dev/ttyS2, its number less one. An entry comes before all of that, even when its link leads
// nowhere. A relative target counts from the directory of the link: "../gone/ttyUSB9" in app/
// means gone/ttyUSB9 beside app/. An entry takes the description of a port present only if it
// leads to that port's device.
INSTANTIATE_TEST_SUITE_P(
    Entries, PortMapping,
    ::testing::Values(
        MappingCase{"FirstPresent", 1, Nothing, TwoPresent, Present(0)},
        MappingCase{"SecondPresent", 2, Nothing, TwoPresent, Present(1)},
        MappingCase{"PastThePortsPresent", 3, Nothing, TwoPresent,
                    Is({"/dev/ttyS2", "/dev/ttyS2", "Not present"})},
        MappingCase{"NothingPresentLastPort", 8, Nothing, NonePresent,
                    Is({"/dev/ttyS7", "/dev/ttyS7", "Not present"})},
        MappingCase{"EntryWinsOverThePortPresent", 1, LinkEntry("COM1", "/dev/null"), TwoPresent,
                    Entry("COM1", "/dev/null", "Set up by hand")},
        MappingCase{"EntryLeadingToAPortPresentSaysWhatItIs", 3, LinkEntry("COM3", "ttyUSB0"),
                    TwoPresent, Entry("COM3", "ttyUSB0", "FT232R USB UART")},
        // A link to an adapter that is unplugged now: opening it fails and
        // says so, rather than opening another port.
        MappingCase{"DanglingLink", 2, LinkEntry("COM2", "ttyUSB-unplugged"), TwoPresent,
                    Entry("COM2", "ttyUSB-unplugged", "Set up by hand")},
        MappingCase{
            "DanglingRelativeLink", 2,
            [](const fs::path& s) { fs::create_symlink("../gone/ttyUSB9", s / "app/COM2"); },
            TwoPresent, Entry("COM2", "gone/ttyUSB9", "Set up by hand")},
        MappingCase{"PlainFile", 4, [](const fs::path& s) { std::ofstream(s / "app/COM4") << "x"; },
                    NonePresent, Entry("COM4", "", "Set up by hand")},
        MappingCase{"OnlyOtherPortsHaveEntries", 2,
                    [](const fs::path& s) {
                        // Three near misses for COM2: another number, a longer number that begins
                        // with 2, and no number. The entry's whole name has to match, so COM2
                        // remains the second port present.
                        fs::create_symlink("/dev/null", s / "app/COM1");
                        fs::create_symlink("/dev/null", s / "app/COM20");
                        fs::create_symlink("/dev/null", s / "app/COM");
                    },
                    TwoPresent, Present(1)},
        MappingCase{"LongerNumberDoesNotMatchItsPrefix", 1, LinkEntry("COM10", "/dev/null"),
                    TwoPresent, Present(0)}),
    [](const auto& info) { return info.param.name; });

// The name opened, on a machine of the test's own: the by-id name for an
// adapter, an entry without looking at the machine at all.
TEST(PortDevicePathOnAMachine, OpensTheEntryOrTheNameOfTheNthPortOrTheOldName) {
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    FakeMachine machine(root / "machine");
    // Of these two only the second counts as present, as the expectations show: COM1 is ttyS1, and
    // the adapter follows as COM2.
    machine.Uart(0, 0);
    machine.Uart(1, 4);
    const fs::path adapter = machine.UsbDevice("1-2", "FT232R USB UART");
    machine.UsbSerial("ttyUSB0", FakeMachine::Interface(adapter, "1-2:1.0", ""), "usb-FTDI-if00");
    const std::string app = (root / "app").string();
    fs::create_directory(app);
    fs::create_symlink("/dev/null", root / "app/COM3");

    // The numbers run over the ports present without gaps, so COM1 need not be ttyS0.
    EXPECT_EQ(PortDevicePath(1, app, machine.Roots()), (machine.Dev() / "ttyS1").string());
    EXPECT_EQ(PortDevicePath(2, app, machine.Roots()),
              (machine.Dev() / "serial/by-id/usb-FTDI-if00").string());
    EXPECT_EQ(PortDevicePath(3, app, machine.Roots()), app + "/COM3");
    // Only two ports are present and COM4 has no entry, so the old name applies: 4 less 1 gives
    // ttyS3.
    EXPECT_EQ(PortDevicePath(4, app, machine.Roots()), "/dev/ttyS3");
    // Roots that do not exist list no ports. The entry is found all the same, while COM1, which
    // has none, drops to its old name.
    EXPECT_EQ(PortDevicePath(3, app, DeviceRoots{"/nonexistent/sys", "/nonexistent/dev"}),
              app + "/COM3");
    EXPECT_EQ(PortDevicePath(1, app, DeviceRoots{"/nonexistent/sys", "/nonexistent/dev"}),
              "/dev/ttyS0");
}

// Without a directory given, the program's own is looked in.
TEST(PortDevicePathDefault, LooksInTheProgramsDirectory) {
    // Gives a number from 1000 to 9999. The link goes into the real program directory, so the
    // number should miss both real entries and those of another run at the same time; creating the
    // link throws if the name is taken.
    const int port = 1000 + static_cast<int>(std::random_device()() % 9000);
    const fs::path entry = fs::path(AppDir()) / ("COM" + std::to_string(port));
    fs::create_symlink("/dev/null", entry);
    const std::string device = PortDevicePath(port);
    // Removed before the result is checked, so a wrong result leaves no link behind in the
    // program's directory.
    fs::remove(entry);
    EXPECT_EQ(device, entry.string());
}

// ---------------------------------------------------------------------------
// The device behind a port's name: what is opened and locked, and what
// messages name.

struct BehindCase {
    // The path is always taken relative to the scratch directory; the device may also be absolute,
    // for a link that points out of it.
    const char* name;
    const char* path;  // made in the scratch directory by prepare
    std::function<void(const fs::path& scratch)> prepare;
    const char* device;  // in the scratch directory, or absolute
};

void PrintTo(const BehindCase& c, std::ostream* os) {
    *os << c.name;
}

class Behind : public ::testing::TestWithParam<BehindCase> {};

TEST_P(Behind, IsTheDeviceAtTheEndOfTheLinksOrWhereALinkToNothingPoints) {
    const BehindCase& c = GetParam();
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    c.prepare(root);
    // A leading slash marks an absolute device. The string must not be empty, or the row would
    // expect the scratch directory itself.
    const fs::path device = c.device[0] == '/' ? fs::path(c.device) : root / c.device;
    EXPECT_EQ(DeviceBehind((root / c.path).string()), device.string());
}

// Links are followed to their end, a missing target included, and a name that is no link, or does
// not exist at all, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, Behind,
    ::testing::Values(
        // Every name of a device shares the device's lock.
        BehindCase{"LinkToALink", "COM1",
                   [](const fs::path& s) {
                       std::ofstream(s / "ttyUSB0") << "";
                       fs::create_directories(s / "serial/by-id");
                       // A relative target counts from the link's own directory and not from the
                       // working directory: two levels up from serial/by-id is the scratch
                       // directory. COM1 thus takes two steps to reach ttyUSB0.
                       fs::create_symlink("../../ttyUSB0", s / "serial/by-id/usb-FTDI");
                       fs::create_symlink(s / "serial/by-id/usb-FTDI", s / "COM1");
                   },
                   "ttyUSB0"},
        BehindCase{"DanglingRelativeLink", "by-id/usb-FTDI",
                   [](const fs::path& s) {
                       fs::create_directory(s / "by-id");
                       // Nothing exists at the target, so the path has to be worked out from the
                       // text of the link. The comparison is by string, so "by-id/../ttyUSB3" must
                       // come out as plain ttyUSB3.
                       fs::create_symlink("../ttyUSB3", s / "by-id/usb-FTDI");
                   },
                   "ttyUSB3"},
        BehindCase{"DanglingAbsoluteLink", "COM2",
                   [](const fs::path& s) { fs::create_symlink("/dev/ttyUSB-gone", s / "COM2"); },
                   "/dev/ttyUSB-gone"},
        BehindCase{"NoLink", "ttyS0", [](const fs::path& s) { std::ofstream(s / "ttyS0") << ""; },
                   "ttyS0"},
        BehindCase{"Nothing", "ttyUSB9", [](const fs::path&) {}, "ttyUSB9"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The line people read, in the port list's tips and from --list-ports.

struct SummaryCase {
    // The port's three values are the name opened, the device behind it, and what it is; the
    // device is empty for an adapter that is away.
    const char* name;
    SerialPort port;
    const char* line;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, SaysTheDeviceWhatItIsAndTheNameOpenedWhenOther) {
    EXPECT_EQ(PortSummary(GetParam().port), GetParam().line);
}

// The line starts with the device, and adds the name opened only where the two differ. Without a
// device it starts with the name opened and ends in "(not present)". An empty description leaves
// out the dash as well, so the last row is the bare name.
INSTANTIATE_TEST_SUITE_P(
    Ports, Summary,
    ::testing::Values(
        SummaryCase{"BuiltIn",
                    {"/dev/ttyS0", "/dev/ttyS0", "Built-in serial port"},
                    "/dev/ttyS0 - Built-in serial port"},
        SummaryCase{"Adapter",
                    {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0", "/dev/ttyUSB0",
                     "FT232R USB UART"},
                    "/dev/ttyUSB0 - FT232R USB UART (opened as "
                    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0)"},
        SummaryCase{"Entry",
                    {"/home/ann/.config/vantiro/COM3", "/dev/pts/4", "Set up by hand"},
                    "/dev/pts/4 - Set up by hand (opened as /home/ann/.config/vantiro/COM3)"},
        SummaryCase{
            "AwayAdapterKeptForItsNumber",
            {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0", "", "FT232R USB UART"},
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0 - FT232R USB UART "
            "(not present)"},
        SummaryCase{"NoDescription", {"\\\\.\\COM2", "\\\\.\\COM2", ""}, "\\\\.\\COM2"}),
    [](const auto& info) { return info.param.name; });

#endif

}  // namespace
