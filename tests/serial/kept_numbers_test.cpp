// Adapters keep their numbers for the run: two adapters, the first pulled
// out, a newcomer plugged in and the first put back, on a machine of the
// test's own whose adapters are pseudo-terminals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "fake_transport.h"
#include "link/device_link.h"
#include "platform/port_assignments.h"
#include "pty_peer.h"
#include "report_log.h"
#include "scratch_dir.h"
#include "serial/serial_transport.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

// By-id names sort the adapters: the newcomer's comes first of all, so that
// counted afresh it would take COM1.
const char kFirst[] = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const char kSecond[] = "usb-Prolific_USB-Serial_Controller_B2-if00-port0";
const char kNewcomer[] = "usb-Arduino_Uno_75833353035351D0B1C2-if00";

// What a plugged adapter is called without sysfs to say more: its by-id name
// in words.
const char kFirstWords[] = "FTDI FT232R USB UART A50285BI";
const char kSecondWords[] = "Prolific USB-Serial Controller B2";
const char kNewcomerWords[] = "Arduino Uno 75833353035351D0B1C2";

// The machine's adapters are pseudo-terminals: each node leads to a pty
// whose other end the test holds, as the instrument would.
class KeptNumbers : public ::testing::Test {
protected:
    KeptNumbers() : root(fs::canonical(scratch.path())), machine(root / "machine") {
        fs::create_directory(app);
    }

    // Plugs an adapter in under node; its far end.
    PtyPeer& Plug(const std::string& byId, const std::string& node) {
        peers.push_back(std::make_unique<PtyPeer>());
        machine.UsbSerial(node, FakeMachine::Interface(root / "usb" / node, "1.0", ""), byId);
        fs::remove(machine.Dev() / node);
        fs::create_symlink(peers.back()->SlavePath(), machine.Dev() / node);
        return *peers.back();
    }

    void Pull(PtyPeer& peer, const std::string& byId, const std::string& node) {
        peer.Hangup();
        machine.Unplug(node, byId);
    }

    std::string ById(const std::string& name) const {
        return (machine.Dev() / "serial/by-id" / name).string();
    }

    std::unique_ptr<SerialTransport> Port(int portNo) {
        auto port = std::make_unique<SerialTransport>(app, machine.Roots(), assignments);
        port->SetPortNo(portNo);
        return port;
    }

    // Whether bytes from peer reach port: it is that adapter that opened.
    static bool Hears(SerialTransport& port, PtyPeer& peer) {
        peer.Send("x");
        if (!peer.AwaitWaiting(1)) return false;
        uint8_t byte = 0;
        return port.Read(&byte, 1) == 1 && byte == 'x';
    }

    ScratchDir scratch;
    fs::path root;
    FakeMachine machine;
    std::string app = (root / "app").string();
    PortAssignments assignments;
    std::vector<std::unique_ptr<PtyPeer>> peers;
};

// What SetActive(true) answers: "open", or the refusal's reason, marked
// when the device counts as absent.
std::string OpeningOf(SerialTransport& port) {
    try {
        port.SetActive(true);
    } catch (const EComm32Error& error) {
        return (error.kind() == PortRefusal::absent ? "absent: " : "refused: ") +
               std::string(error.what());
    }
    return "open";
}

TEST_F(KeptNumbers, APulledAdapterKeepsItsNumberUntilItIsBack) {
    PtyPeer& first = Plug(kFirst, "ttyUSB0");
    PtyPeer& second = Plug(kSecond, "ttyUSB1");
    auto com1 = Port(1);
    ASSERT_EQ(OpeningOf(*com1), "open");
    EXPECT_EQ(com1->Description(),
              first.SlavePath() + " - " + kFirstWords + " (opened as " + ById(kFirst) + ")");

    Pull(first, kFirst, "ttyUSB0");
    uint8_t byte = 0;
    com1->Read(&byte, 1);
    ASSERT_FALSE(com1->Active());
    const std::string absent = "absent: " + std::string(kFirstWords) + " (" + ById(kFirst) +
                               ") is not present (unplugged?)";
    EXPECT_EQ(OpeningOf(*com1), absent);
    EXPECT_EQ(com1->Description(), ById(kFirst) + " - " + kFirstWords + " (not present)");
    auto com2 = Port(2);
    ASSERT_EQ(OpeningOf(*com2), "open");
    EXPECT_TRUE(Hears(*com2, second));

    // A newcomer whose name sorts first takes neither number.
    PtyPeer& newcomer = Plug(kNewcomer, "ttyACM0");
    EXPECT_EQ(OpeningOf(*com1), absent);
    com2->SetActive(false);
    ASSERT_EQ(OpeningOf(*com2), "open");
    EXPECT_TRUE(Hears(*com2, second));
    EXPECT_EQ(com2->Description(),
              second.SlavePath() + " - " + kSecondWords + " (opened as " + ById(kSecond) + ")");
    auto com3 = Port(3);
    ASSERT_EQ(OpeningOf(*com3), "open");
    EXPECT_TRUE(Hears(*com3, newcomer));
    EXPECT_EQ(com3->Description(), newcomer.SlavePath() + " - " + kNewcomerWords + " (opened as " +
                                       ById(kNewcomer) + ")");
    com3->SetActive(false);

    // Back, under another node and another pty: the same adapter by its name.
    PtyPeer& back = Plug(kFirst, "ttyUSB2");
    ASSERT_EQ(OpeningOf(*com1), "open");
    EXPECT_TRUE(Hears(*com1, back));
    EXPECT_EQ(com1->Description(),
              back.SlavePath() + " - " + kFirstWords + " (opened as " + ById(kFirst) + ")");
}

TEST_F(KeptNumbers, AnEntryStillWins) {
    PtyPeer& first = Plug(kFirst, "ttyUSB0");
    PtyPeer& second = Plug(kSecond, "ttyUSB1");
    auto com1 = Port(1);
    ASSERT_EQ(OpeningOf(*com1), "open");
    com1->SetActive(false);
    Pull(first, kFirst, "ttyUSB0");

    fs::create_symlink(ById(kSecond), app + "/COM1");
    ASSERT_EQ(OpeningOf(*com1), "open");
    EXPECT_TRUE(Hears(*com1, second));
    EXPECT_EQ(com1->Description(),
              second.SlavePath() + " - " + kSecondWords + " (opened as " + app + "/COM1)");
}

// What the panel shows, what standard error says and what the trace hears
// when the adapter under an open port is pulled while a second is plugged.
class Heard : public ReportLog {
public:
    void PortOpened(const LineSettings&, const std::string& description) override {
        lines.push_back("opened: " + description);
    }
    void PortLost(uint32_t port, const std::string& description) override {
        lines.push_back("COM" + std::to_string(port) + " went away: " + description);
    }
    std::vector<std::string> lines;
};

TEST_F(KeptNumbers, ThePanelWaitsForThePulledAdapterAndSaysWhichItIs) {
    PtyPeer& first = Plug(kFirst, "ttyUSB0");
    Plug(kSecond, "ttyUSB1");
    SerialTransport port(app, machine.Roots(), assignments);
    FakeDisplay display;
    DeviceLink link(port, display);
    Heard heard;
    link.SetObserver(&heard);
    link.SetActiveSettings({1, 9600, 0, 8, 2});
    link.OpenPort();
    ASSERT_TRUE(link.PortOpen());
    const std::string opened =
        first.SlavePath() + " - " + kFirstWords + " (opened as " + ById(kFirst) + ")";

    // The two timers as they interleave, 20 ms a step.
    const auto seconds = [&link](int count) {
        for (int ms = 20; ms <= count * 1000; ms += 20) {
            if (ms % 40 == 0) link.Timer0Timer();
            if (ms % 100 == 0) link.Timer1Timer();
        }
    };
    // Three seconds: the loss is noticed, and the port tried again three times.
    heard.Take();
    Pull(first, kFirst, "ttyUSB0");
    seconds(3);
    const std::string log = heard.Take();

    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(display.Row1(), "Error");
    EXPECT_EQ(display.Row2(), "Can't Open - COM1");
    EXPECT_EQ(log, "vantiro: COM1 (" + opened +
                       ") went away (unplugged?); trying to open it again every second\n"
                       "vantiro: cannot open COM1: " +
                       kFirstWords + " (" + ById(kFirst) +
                       ") is not present (unplugged?) (trying again every second)\n");
    ASSERT_GE(heard.lines.size(), 2u);
    EXPECT_EQ(heard.lines.front(), "opened: " + opened);
    EXPECT_EQ(heard.lines.back(), "COM1 went away: " + opened);

    PtyPeer& back = Plug(kFirst, "ttyUSB2");
    seconds(2);
    EXPECT_EQ(heard.Take(), "vantiro: COM1 is open\n");
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(heard.lines.back(), "opened: " + back.SlavePath() + " - " + kFirstWords +
                                      " (opened as " + ById(kFirst) + ")");
    link.SetObserver(nullptr);
}

}  // namespace
