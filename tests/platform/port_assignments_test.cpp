// Numbers that ports keep for the rest of the run, on a machine of the
// test's own where adapters are plugged in and pulled out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/port_assignments.h"
#include "platform/port_path.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32

struct Adapter {
    const char* busPath;
    const char* product;
    const char* byId;
};

// By-id names sort the adapters: the newcomer's comes first of all, so
// that counted afresh it would take COM1.
const Adapter kFirst{"1-2", "FT232R USB UART", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"};
const Adapter kSecond{"1-3", "USB-Serial Controller", "usb-Prolific_USB-Serial_Controller-if00"};
const Adapter kNewcomer{"1-4", "Arduino Uno", "usb-Arduino_Uno_75833353035351D0B1C2-if00"};

class AdapterNumbers : public ::testing::Test {
protected:
    AdapterNumbers() : root(fs::canonical(scratch.path())), machine(root / "machine") {
        fs::create_directory(app);
    }

    void Plug(const Adapter& adapter, const std::string& node) {
        machine.UsbSerial(
            node,
            FakeMachine::Interface(machine.UsbDevice(adapter.busPath, adapter.product),
                                   std::string(adapter.busPath) + ":1.0", ""),
            adapter.byId);
    }

    std::vector<SerialPort> Present() const { return SerialPortsPresent(machine.Roots()); }
    SerialPort Port(int portNo) const { return PortFor(portNo, app, Present(), assignments); }
    // Port n opens, as the serial port reports it.
    void Open(int portNo) { assignments.Opened(Port(portNo), Present()); }
    // Two adapters, COM1 opened on the first, which is then pulled out.
    void OpenTheFirstOfTwoAndPullIt() {
        Plug(kFirst, "ttyUSB0");
        Plug(kSecond, "ttyUSB1");
        Open(1);
        machine.Unplug("ttyUSB0", kFirst.byId);
    }

    std::string ById(const Adapter& adapter) const {
        return (machine.Dev() / "serial/by-id" / adapter.byId).string();
    }
    SerialPort There(const Adapter& adapter, const std::string& node) const {
        return {ById(adapter), (machine.Dev() / node).string(), adapter.product};
    }
    SerialPort Away(const Adapter& adapter) const { return {ById(adapter), "", adapter.product}; }
    static SerialPort OldName(int portNo) {
        const std::string node = "/dev/ttyS" + std::to_string(portNo - 1);
        return {node, node, "Not present"};
    }

    ScratchDir scratch;
    fs::path root;
    FakeMachine machine;
    std::string app = (root / "app").string();
    PortAssignments assignments;
};

TEST_F(AdapterNumbers, APulledAdapterKeepsItsNumberAndNoOtherPortTakesIt) {
    OpenTheFirstOfTwoAndPullIt();
    EXPECT_EQ(Port(1), Away(kFirst));
    EXPECT_EQ(Port(2), There(kSecond, "ttyUSB1"));
    EXPECT_EQ(Port(3), OldName(3));

    // A newcomer takes the first number that no port keeps, wherever its
    // name sorts.
    Plug(kNewcomer, "ttyACM0");
    EXPECT_EQ(Port(1), Away(kFirst));
    EXPECT_EQ(Port(2), There(kSecond, "ttyUSB1"));
    EXPECT_EQ(Port(3), There(kNewcomer, "ttyACM0"));

    // Back under another node, it is the same adapter by its by-id name.
    Plug(kFirst, "ttyUSB2");
    EXPECT_EQ(Port(1), There(kFirst, "ttyUSB2"));
    EXPECT_EQ(Port(2), There(kSecond, "ttyUSB1"));
    EXPECT_EQ(Port(3), There(kNewcomer, "ttyACM0"));
}

// The numbers a later opening keeps are those of the machine then: the
// newcomer's own among them, the first adapter's still.
TEST_F(AdapterNumbers, ALaterOpeningKeepsTheNumbersAsTheyAreThen) {
    OpenTheFirstOfTwoAndPullIt();
    Plug(kNewcomer, "ttyACM0");
    Open(2);
    machine.Unplug("ttyACM0", kNewcomer.byId);
    machine.Unplug("ttyUSB1", kSecond.byId);
    EXPECT_EQ(Port(1), Away(kFirst));
    EXPECT_EQ(Port(2), Away(kSecond));
    EXPECT_EQ(Port(3), Away(kNewcomer));
    EXPECT_EQ(Port(4), OldName(4));
}

// Until a port present opens, the numbers follow the machine: an adapter
// plugged in after the start takes the number it would have had from the
// start, as the next start would give it.
TEST_F(AdapterNumbers, NothingIsKeptBeforeAPortPresentOpens) {
    Plug(kSecond, "ttyUSB1");
    EXPECT_EQ(Port(1), There(kSecond, "ttyUSB1"));
    // A port that is not there opens nothing, and keeps nothing either.
    assignments.Opened(OldName(2), Present());
    Plug(kFirst, "ttyUSB0");
    EXPECT_EQ(Port(1), There(kFirst, "ttyUSB0"));
    EXPECT_EQ(Port(2), There(kSecond, "ttyUSB1"));
}

TEST_F(AdapterNumbers, AnEntryStillWins) {
    OpenTheFirstOfTwoAndPullIt();
    fs::create_symlink(machine.Dev() / "ttyUSB1", app + "/COM1");
    EXPECT_EQ(Port(1),
              (SerialPort{app + "/COM1", (machine.Dev() / "ttyUSB1").string(), kSecond.product}));
    // Without the entry the number is the adapter's again.
    fs::remove(app + "/COM1");
    EXPECT_EQ(Port(1), Away(kFirst));
}

// An entry says itself which device it opens: opening it keeps no number,
// so the ports present are counted as before.
TEST_F(AdapterNumbers, AnOpeningThroughAnEntryKeepsNothing) {
    Plug(kFirst, "ttyUSB0");
    Plug(kSecond, "ttyUSB1");
    fs::create_symlink(ById(kFirst), app + "/COM1");
    Open(1);
    fs::remove(app + "/COM1");
    machine.Unplug("ttyUSB0", kFirst.byId);
    EXPECT_EQ(Port(1), There(kSecond, "ttyUSB1"));
}

// Every list of the ports says who a kept number waits for.
TEST_F(AdapterNumbers, AnAwayAdapterIsNamedByItsIdNameAndWhatItIs) {
    Plug(kFirst, "ttyUSB0");
    Open(1);
    machine.Unplug("ttyUSB0", kFirst.byId);
    EXPECT_EQ(PortSummary(Port(1)), ById(kFirst) + " - FT232R USB UART (not present)");
}

#endif

}  // namespace
