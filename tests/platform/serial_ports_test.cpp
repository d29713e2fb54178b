/*
 * Checks which serial ports the platform code reports for a simulated machine, and in what order.
 * On POSIX, each case lays out fake device and system trees in a scratch directory, then compares
 * two calls against them: one for the usable ports, one for the ports left out as system consoles.
 * Expected paths are written relative to the fake root and joined to it just before comparing, so
 * the cases stay independent of where the scratch directory lands. On Windows a single test
 * expects an empty list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/serial_ports.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32

// What a port in the fake machine is expected to be, by names under it:
// "dev/ttyS0", or a by-id name opened and the node behind it.
struct Expected {
    std::string path;  // relative to the root
    // Equal to path for a built-in UART; for an adapter, path is the by-id name and this is the
    // kernel's node, such as dev/ttyUSB0.
    std::string device;
    std::string description;
};

// build receives a freshly constructed machine. Both lists are compared whole, so their order is
// part of the expectation and an unexpected extra port fails the case.
struct MachineCase {
    const char* name;
    std::function<void(FakeMachine&)> build;
    std::vector<Expected> ports;
    // The ports present that are the system's consoles, left out of ports.
    std::vector<Expected> consoles = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MachineCase; it makes failures show the case's name instead of a dump of the struct.
void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.name;
}

class PortsPresent : public ::testing::TestWithParam<MachineCase> {};

TEST_P(PortsPresent, AreRealUartsByNumberThenAdaptersByTheirIdNames) {
    const MachineCase& c = GetParam();
    ScratchDir scratch;
    // Paths are compared as text. If the temporary directory is itself reached through a link, an
    // unresolved root would spell differently from a path whose links have been followed.
    const fs::path root = fs::canonical(scratch.path());
    FakeMachine machine(root);
    c.build(machine);
    // Joins each relative path to the root: with root /tmp/x, "dev/ttyS1" becomes
    // "/tmp/x/dev/ttyS1". The entries must not start with a slash, because joining an absolute
    // path would discard the root.
    const auto under = [&](const std::vector<Expected>& ports) {
        std::vector<SerialPort> listed;
        for (const Expected& e : ports)
            listed.push_back({(root / e.path).string(), (root / e.device).string(), e.description});
        return listed;
    };
    EXPECT_EQ(SerialPortsPresent(machine.Roots()), under(c.ports));
    // Cases that give no consoles check here that nothing was set aside, so a port missing from
    // the first list cannot be explained away as a console.
    EXPECT_EQ(ConsolesLeftOut(machine.Roots()), under(c.consoles));
}

const char kFtdi[] = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const char kProlific[] = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
const char kArduino[] = "usb-Arduino__www.arduino.cc__0043_75833353035351D0B1C2-if00";
const char kBuiltIn[] = "Built-in serial port";

std::string ById(const char* name) {
    return std::string("dev/serial/by-id/") + name;
}

// The three adapter helpers sit at different USB positions (1-2, 1-3, 1-4), so one machine can
// hold them together. The node is a parameter because cases vary the kernel's numbering while the
// by-id name stays fixed. The empty interface name leaves the product alone as the description.
void Ftdi(FakeMachine& m, const std::string& node) {
    m.UsbSerial(node, FakeMachine::Interface(m.UsbDevice("1-2", "FT232R USB UART"), "1-2:1.0", ""),
                kFtdi);
}

void Prolific(FakeMachine& m, const std::string& node) {
    m.UsbSerial(node,
                FakeMachine::Interface(m.UsbDevice("1-3", "USB-Serial Controller"), "1-3:1.0", ""),
                kProlific);
}

// Unlike the other two helpers, this one names its interface, so the expected description has two
// parts: "Arduino Uno - CDC Abstract Control Model".
void Arduino(FakeMachine& m, const std::string& node) {
    m.Acm(node,
          FakeMachine::Interface(m.UsbDevice("1-4", "Arduino Uno"), "1-4:1.0",
                                 "CDC Abstract Control Model"),
          kArduino);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, PortsPresent,
    ::testing::Values(
        MachineCase{"NothingAtAll", [](FakeMachine&) {}, {}},
        MachineCase{"RootsMissing",
                    [](FakeMachine& m) {
                        // Both trees are removed after the machine was set up, so the lookup meets
                        // missing directories and must answer with empty lists rather than throw.
                        fs::remove_all(m.Sys());
                        fs::remove_all(m.Dev());
                    },
                    {}},
        // The four every PC lists, none with a UART behind it.
        MachineCase{"PhantomUartsOnly",
                    [](FakeMachine& m) {
                        for (int n = 0; n < 4; ++n) m.Uart(n, 0);
                    },
                    {}},
        MachineCase{"RealUartsAmongPhantomsByNumber",
                    [](FakeMachine& m) {
                        // Numbers 1, 4 and 10 get a real type and the other 29 get 0. Sorting as
                        // text would put ttyS10 before ttyS4, so the expected order holds only
                        // when the numbers are compared.
                        for (int n = 0; n < 32; ++n) m.Uart(n, n == 1 || n == 4 || n == 10 ? 4 : 0);
                    },
                    {{"dev/ttyS1", "dev/ttyS1", kBuiltIn},
                     {"dev/ttyS4", "dev/ttyS4", kBuiltIn},
                     {"dev/ttyS10", "dev/ttyS10", kBuiltIn}}},
        MachineCase{"UartWithoutADriverIsNoPort",
                    [](FakeMachine& m) {
                        // Has the same type as the listed ttyS1 but no driver, which shows that a
                        // real type alone is not enough.
                        m.Uart(0, 4, false);
                        m.Uart(1, 4);
                    },
                    {{"dev/ttyS1", "dev/ttyS1", kBuiltIn}}},
        MachineCase{"UartWhoseDriverTellsNoTypeCounts",
                    [](FakeMachine& m) { m.Uart(2, -1); },
                    {{"dev/ttyS2", "dev/ttyS2", kBuiltIn}}},
        MachineCase{"UnreadableTypeIsAPhantom",
                    [](FakeMachine& m) {
                        m.Uart(0, 4);
                        // Overwrites the type of an otherwise real UART with nothing, so the empty
                        // file is the one reason it is dropped.
                        FakeMachine::Write(m.Sys() / "class/tty/ttyS0/type", "");
                    },
                    {}},
        MachineCase{"OtherTtysAreNoPorts",
                    [](FakeMachine& m) {
                        // Several of these are near misses of ttyS plus a number: no digits, a
                        // letter before or after the digit, or a longer prefix as in ttySAC0.
                        for (const char* name : {"tty0", "tty63", "console", "ptmx", "ttyS",
                                                 "ttySx1", "ttyS1a", "ttySAC0"})
                            m.OtherTty(name);
                    },
                    {}},
        MachineCase{"OneAdapterOfALaptop",
                    [](FakeMachine& m) {
                        for (int n = 0; n < 4; ++n) m.Uart(n, 0);
                        Ftdi(m, "ttyUSB0");
                    },
                    {{ById(kFtdi), "dev/ttyUSB0", "FT232R USB UART"}}},
        // Plugged in as Prolific, FTDI, Arduino: listed by name, whatever
        // numbers the kernel gave them.
        MachineCase{"AdaptersByTheirIdNames",
                    [](FakeMachine& m) {
                        // By node, ttyUSB0 would come before ttyUSB1; by id name, FTDI on ttyUSB1
                        // comes before Prolific on ttyUSB0.
                        Prolific(m, "ttyUSB0");
                        Ftdi(m, "ttyUSB1");
                        Arduino(m, "ttyACM0");
                    },
                    {{ById(kArduino), "dev/ttyACM0", "Arduino Uno - CDC Abstract Control Model"},
                     {ById(kFtdi), "dev/ttyUSB1", "FT232R USB UART"},
                     {ById(kProlific), "dev/ttyUSB0", "USB-Serial Controller"}}},
        MachineCase{"UartsBeforeAdapters",
                    [](FakeMachine& m) {
                        Ftdi(m, "ttyUSB0");
                        m.Uart(0, 4);
                        m.Uart(1, 0);
                    },
                    {{"dev/ttyS0", "dev/ttyS0", kBuiltIn},
                     {ById(kFtdi), "dev/ttyUSB0", "FT232R USB UART"}}},
        MachineCase{"AdapterWithoutAnIdNameIsNotCounted",
                    [](FakeMachine& m) {
                        m.UsbSerial("ttyUSB0",
                                    FakeMachine::Interface(m.UsbDevice("1-2", "FT232R USB UART"),
                                                           "1-2:1.0", ""),
                                    "");
                    },
                    {}},
        MachineCase{"StaleIdNameIsSkipped",
                    [](FakeMachine& m) {
                        // Nothing in this case creates ttyUSB3, so the link leads nowhere; the
                        // working adapter beside it must still be listed.
                        m.StaleById("usb-Gone_Adapter-if00-port0", "ttyUSB3");
                        Ftdi(m, "ttyUSB0");
                    },
                    {{ById(kFtdi), "dev/ttyUSB0", "FT232R USB UART"}}},
        // A dual adapter: one product, each half named by its interface.
        MachineCase{
            "InterfacesOfOneDevice",
            [](FakeMachine& m) {
                // Made once and shared, so both interfaces find the same product and differ just
                // in the part after the dash.
                const fs::path device = m.UsbDevice("1-5", "Dual RS232-HS");
                m.UsbSerial("ttyUSB0", FakeMachine::Interface(device, "1-5:1.0", "Port A"),
                            "usb-FTDI_Dual_RS232-HS-if00-port0");
                m.UsbSerial("ttyUSB1", FakeMachine::Interface(device, "1-5:1.1", "Port B"),
                            "usb-FTDI_Dual_RS232-HS-if01-port0");
            },
            {{ById("usb-FTDI_Dual_RS232-HS-if00-port0"), "dev/ttyUSB0", "Dual RS232-HS - Port A"},
             {ById("usb-FTDI_Dual_RS232-HS-if01-port0"), "dev/ttyUSB1", "Dual RS232-HS - Port B"}}},
        MachineCase{"InterfaceNamedAsTheProductSaysItOnce",
                    [](FakeMachine& m) {
                        // Joining the two names without comparing them would give "CP2102 USB to
                        // UART - CP2102 USB to UART".
                        m.UsbSerial("ttyUSB0",
                                    FakeMachine::Interface(m.UsbDevice("1-2", "CP2102 USB to UART"),
                                                           "1-2:1.0", "CP2102 USB to UART"),
                                    "usb-Silicon_Labs_CP2102_USB_to_UART_0001-if00-port0");
                    },
                    {{ById("usb-Silicon_Labs_CP2102_USB_to_UART_0001-if00-port0"), "dev/ttyUSB0",
                      "CP2102 USB to UART"}}},
        // No product string: never the hub's, but the interface's, or else
        // the by-id name's middle.
        MachineCase{"NoProductTakesTheInterface",
                    [](FakeMachine& m) {
                        m.UsbSerial("ttyUSB0",
                                    FakeMachine::Interface(m.UsbDevice("1-2", ""), "1-2:1.0",
                                                           "Serial Converter"),
                                    "usb-0403_6001-if00-port0");
                    },
                    {{ById("usb-0403_6001-if00-port0"), "dev/ttyUSB0", "Serial Converter"}}},
        MachineCase{
            "NoProductNoInterfaceTakesTheIdName",
            [](FakeMachine& m) {
                // The description comes from the link's name: without "usb-" in front and
                // "-if00-port0" behind, and with underscores turned into spaces, it reads "QinHeng
                // CH340 serial".
                m.UsbSerial("ttyUSB0",
                            FakeMachine::Interface(m.UsbDevice("1-2", ""), "1-2:1.0", ""),
                            "usb-QinHeng_CH340_serial-if00-port0");
            },
            {{ById("usb-QinHeng_CH340_serial-if00-port0"), "dev/ttyUSB0", "QinHeng CH340 serial"}}},
        // A server's or a virtual machine's console on its first UART: the
        // next port is COM1, and the search never probes the console.
        MachineCase{"ConsoleUartIsLeftOut",
                    [](FakeMachine& m) {
                        m.Uart(0, 4);
                        m.Uart(1, 4);
                        // tty0 is a console but no serial port, so it appears in neither expected
                        // list.
                        m.Console("tty0");
                        m.Console("ttyS0");
                    },
                    {{"dev/ttyS1", "dev/ttyS1", kBuiltIn}},
                    {{"dev/ttyS0", "dev/ttyS0", kBuiltIn}}},
        MachineCase{"ConsoleOnAnAdapterIsLeftOut",
                    [](FakeMachine& m) {
                        Ftdi(m, "ttyUSB0");
                        Prolific(m, "ttyUSB1");
                        // The console is given by its kernel name while the port is opened by its
                        // by-id name, so the two can be matched only through the node behind the
                        // link.
                        m.Console("ttyUSB1");
                    },
                    {{ById(kFtdi), "dev/ttyUSB0", "FT232R USB UART"}},
                    {{ById(kProlific), "dev/ttyUSB1", "USB-Serial Controller"}}},
        MachineCase{"ConsolesElsewhereLeaveThePortsAlone",
                    [](FakeMachine& m) {
                        m.Uart(0, 4);
                        m.Console("tty0");
                        m.Console("hvc0");
                        // Names the same number as ttyS0 but is a different name; reading it as
                        // number 0 would wrongly leave out the real port.
                        m.Console("ttyS01");
                    },
                    {{"dev/ttyS0", "dev/ttyS0", kBuiltIn}}},
        MachineCase{"NoSysfsEntryTakesTheIdName",
                    [](FakeMachine& m) {
                        Ftdi(m, "ttyUSB0");
                        // The by-id link is still there, so the port stays listed, but the product
                        // string is gone. The description falls back to the link's name, which
                        // here carries the serial number too.
                        fs::remove_all(m.Sys() / "class/tty/ttyUSB0");
                    },
                    {{ById(kFtdi), "dev/ttyUSB0", "FTDI FT232R USB UART A50285BI"}}}),
    [](const auto& info) { return info.param.name; });

#else

// No roots are passed, so this asks about the machine running the test; the list must be empty
// whatever ports that machine has.
TEST(PortsPresent, AreNotCountedOnWindows) {
    EXPECT_TRUE(SerialPortsPresent().empty());
}

#endif

}  // namespace
