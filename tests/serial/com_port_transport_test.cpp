// Port n opened as its entry says, and the link driven over a port on the
// network: found by the search, mirrored, lost with the connection and
// found again.
#include "serial/com_port_transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fake_device_server.h"
#include "fake_instrument.h"
#include "fake_transport.h"
#include "link/device_link.h"
#include "manual_network_clock.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace {

class ComPortTransportTest : public ::testing::Test {
protected:
    ComPortTransportTest() {
        auto fake = std::make_unique<FakeTransport>();
        serial = fake.get();
        port = std::make_unique<ComPortTransport>(
            scratch.path().string(), std::move(fake),
            std::make_unique<NetworkTransport>(NetworkTransport::HostLookup{},
                                               NetworkTransport::TimeLimits{1500, 300}, &clock));
        port->SetPortNo(3);
    }
    void Entry(const std::string& text) { std::ofstream(scratch.path() / "COM3") << text; }

    ManualNetworkClock clock;
    ScratchDir scratch;
    FakeTransport* serial;
    std::unique_ptr<ComPortTransport> port;
};

TEST_F(ComPortTransportTest, NoEntryOpensTheSerialPortWithItsFormat) {
    port->Line()->SetBaud(br2400);
    port->Line()->SetParity(ptOddParity);
    port->SetActive(true);
    EXPECT_TRUE(port->Active());
    EXPECT_EQ(serial->openCount, 1);
    EXPECT_EQ(serial->applied.portNo, 3);
    EXPECT_EQ(serial->applied.baud, br2400);
    EXPECT_EQ(serial->applied.parity, ptOddParity);
}

TEST_F(ComPortTransportTest, NetworkEntryOpensTheNetworkPort) {
    FakeDeviceServer server(false);
    Entry("socket://127.0.0.1:" + std::to_string(server.Port()) + "\n");
    port->SetActive(true);
    port->Purge();
    EXPECT_EQ(serial->openCount, 0);
    EXPECT_EQ(port->Description().rfind("socket://127.0.0.1:" + std::to_string(server.Port()), 0),
              0u)
        << port->Description();
    const std::string probe = "\r\r\rDL\r";
    port->Write(reinterpret_cast<const uint8_t*>(probe.data()), static_cast<int>(probe.size()));
    ASSERT_TRUE(WaitFor([&] { return server.raw == probe; }));

    // The entry removed: the next opening is the serial port's.
    std::filesystem::remove(scratch.path() / "COM3");
    port->SetActive(false);
    port->SetActive(true);
    EXPECT_EQ(serial->openCount, 1);
}

TEST_F(ComPortTransportTest, MalformedEntryRefusesTheOpeningWithTheReason) {
    Entry("rfc2217://10.0.0.5\n");
    try {
        port->SetActive(true);
        FAIL() << "opened";
    } catch (const EComm32Error& error) {
        const std::string reason = error.what();
        EXPECT_NE(reason.find("COM3"), std::string::npos) << reason;
        EXPECT_NE(reason.find("names no port"), std::string::npos) << reason;
        // Mended while the program runs, it is read again.
        EXPECT_NE(error.kind(), PortRefusal::settingsRefused);
    }
    EXPECT_FALSE(port->Active());
    EXPECT_EQ(serial->openCount, 0);
}

// The instrument behind the server: it answers the search probe at 2400
// baud only, as the server last set the line, and every poll with a display.
class InstrumentBehindServer {
public:
    explicit InstrumentBehindServer(FakeDeviceServer& server) : server_(server) {}
    void Serve() {
        if (!server_.HasClient()) {
            heard_ = 0;
            return;
        }
        uint32_t baud = 0;
        for (const auto& c : server_.commands)
            if (c.code == telnet::kSetBaudRate && c.value.size() == 4)
                baud = uint32_t(uint8_t(c.value[2])) << 8 | uint8_t(c.value[3]);
        const std::string fresh = server_.data.substr(std::min(heard_, server_.data.size()));
        heard_ = server_.data.size();
        if (fresh.empty() || baud != 2400) return;
        if (fresh.find("DL\r") != std::string::npos) server_.SendData(FakeInstrument::UpReply());
        if (fresh.find("LCD") != std::string::npos)
            server_.SendData(FakeInstrument::DisplayFrame("PV  52.000 kPa", "12.000 mA"));
    }

private:
    FakeDeviceServer& server_;
    size_t heard_ = 0;
};

class LinkOverNetwork : public ComPortTransportTest {
protected:
    // The link's two ticks for ms on the port's clock, the instrument
    // answering between them once the network has carried what it has.
    bool RunUntil(const std::function<bool()>& done, int ms) {
        for (int tick = 1; !done(); ++tick) {
            if (tick * 40 > ms) return false;
            Turns();
            if (server) server->AwaitQuiet();
            if (instrument) instrument->Serve();
            if (server) server->AwaitQuiet();
            clock.Advance(40);
            link.Timer0Timer();
            if (tick % 5 == 0) {  // 100 ms of Timer1 on the 40 ms grid, near enough
                link.Timer1Timer();
                link.Timer1Timer();
            }
        }
        return true;
    }
    bool Mirrors() const {
        return link.Supervisor().linkPhase() == LinkPhase::running &&
               display.Row1().rfind("PV  52.000 kPa", 0) == 0;
    }

    FakeDisplay display;
    DeviceLink link{*port, display};
    std::unique_ptr<FakeDeviceServer> server;
    std::unique_ptr<InstrumentBehindServer> instrument;
};

TEST_F(LinkOverNetwork, FoundMirroredLostAndFoundAgain) {
    server = std::make_unique<FakeDeviceServer>(true);
    const uint16_t at = server->Port();
    instrument = std::make_unique<InstrumentBehindServer>(*server);
    Entry("rfc2217://127.0.0.1:" + std::to_string(at) + "\n");
    link.SetActiveSettings({3, 9600, 0, 8, 2});
    link.OpenPort();
    ASSERT_TRUE(link.PortOpen());
    ASSERT_TRUE(WaitFor([&] { return server->HasClient(); }));
    ASSERT_TRUE(RunUntil([&] { return Mirrors(); }, 20000)) << display.Row1() << display.Row2();
    EXPECT_EQ(link.ActiveSettings().baud, 2400u);

    // The server goes: the port error shows, the link retries every second.
    instrument.reset();
    server.reset();
    ASSERT_TRUE(RunUntil([&] { return !link.PortOpen(); }, 5000));
    ASSERT_TRUE(RunUntil([&] { return display.Row2() == "Can't Open - COM3"; }, 3000))
        << display.Row2();
    // The retry's refusal names the server and why.
    EXPECT_TRUE(RunUntil(
        [&] { return link.WhyPortNotOpen().find(std::to_string(at)) != std::string::npos; }, 3000))
        << link.WhyPortNotOpen();

    // Back: found again by a search from its start, without a click.
    server = std::make_unique<FakeDeviceServer>(true);
    server->Close();
    ASSERT_TRUE(server->Listen(at));
    instrument = std::make_unique<InstrumentBehindServer>(*server);
    display.rows[0].clear();
    ASSERT_TRUE(RunUntil([&] { return Mirrors(); }, 20000)) << display.Row1() << display.Row2();
}

}  // namespace
