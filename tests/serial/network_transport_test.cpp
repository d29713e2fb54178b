// The network port against a device server of the test's own on 127.0.0.1,
// its waits on a clock the tests move by hand: nothing sleeps, and no test
// measures the time it takes.
#include "serial/network_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "fake_device_server.h"
#include "manual_network_clock.h"

using namespace vantiro;
using namespace vantiro::telnet;

namespace {

constexpr NetworkTransport::TimeLimits kShort{1500, 300};

NetworkAddress Rfc2217At(uint16_t port) {
    return {NetworkAddress::Protocol::rfc2217, "127.0.0.1", port};
}

NetworkAddress SocketAt(uint16_t port) {
    return {NetworkAddress::Protocol::socket, "127.0.0.1", port};
}

// A port nothing listens on.
uint16_t ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

void Write(Transport& port, const std::string& bytes) {
    port.Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string ReadAll(Transport& port) {
    uint8_t buffer[256];
    std::string out;
    for (int n; (n = port.Read(buffer, sizeof buffer)) > 0;)
        out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    return out;
}

// The binding's order: the line format, then the opening, then the purge.
void Open(NetworkTransport& port, TBaudRate baud = br2400, TParity parity = ptNoParity) {
    port.SetActive(false);
    LineControl& line = *port.Line();
    line.SetBaud(baud);
    line.SetParity(parity);
    line.SetByteSize(8);
    line.SetStopBits(sbTwoStopBit);
    line.SetFlowControl(fcNone);
    port.SetActive(true);
    port.Purge();
}

// Whether a connection is being made: a call that made none leaves none.
bool Calling(const NetworkTransport& port) {
    return port.Description().find(", connecting") != std::string::npos;
}

std::string Value(uint32_t baud) {
    return {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
}

TEST(NetworkTransport, OpensAtOnceAndSendsOnlyOnceTheLineIsSet) {
    FakeDeviceServer server(true);
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(Rfc2217At(server.Port()));
    // Open before the event loop has turned once, and held.
    Open(port);
    Write(port, "\r\r\rDL\r");
    EXPECT_TRUE(port.Active());
    ASSERT_TRUE(WaitFor([&] { return server.data.size() >= 6; }));
    EXPECT_EQ(server.data, "\r\r\rDL\r");
    // The offers, each option answered once, the line format before the
    // first byte, and no second answer to anything.
    const std::vector<std::pair<uint8_t, uint8_t>> negotiation = {
        {kWill, kComPortOption}, {kWill, kBinary},          {kDo, kBinary},
        {kDo, kSuppressGoAhead}, {kWill, kSuppressGoAhead}, {kDont, kEcho}};
    EXPECT_EQ(server.negotiation, negotiation);
    ASSERT_GE(server.commands.size(), 7u);
    const std::vector<std::pair<uint8_t, std::string>> format = {
        {kSetBaudRate, Value(2400)}, {kSetDataSize, "\x08"}, {kSetParity, "\x01"},
        {kSetStopSize, "\x02"},      {kSetControl, "\x01"},  {kSetControl, "\x08"},
        {kSetControl, "\x0b"}};
    for (size_t i = 0; i < format.size(); ++i) {
        EXPECT_EQ(server.commands[i].code, format[i].first) << i;
        EXPECT_EQ(server.commands[i].value, format[i].second) << i;
        EXPECT_EQ(server.commandAt[i], 0u) << i;
    }
    EXPECT_TRUE(server.Got(kPurgeData));
    EXPECT_EQ(port.Description(), "rfc2217://127.0.0.1:" + std::to_string(server.Port()));

    // 0xFF both ways, and an IAC the network splits from its double.
    Write(port,
          "a\xff"
          "b");
    ASSERT_TRUE(WaitFor([&] { return server.data.size() >= 9; }));
    EXPECT_EQ(server.data.substr(6),
              "a\xff"
              "b");
    EXPECT_NE(server.raw.find("a\xff\xff"
                              "b"),
              std::string::npos);
    server.Send("UP\xff");
    QCoreApplication::processEvents();
    server.Send("\xff\r\n");
    std::string got;
    ASSERT_TRUE(WaitFor([&] { return (got += ReadAll(port)).size() >= 5; }));
    EXPECT_EQ(got, "UP\xff\r\n");
}

// A search step: closing and opening with another rate keeps the one
// connection and asks for the new rate before the next byte.
TEST(NetworkTransport, ReopeningAsksAgainOnTheSameConnection) {
    FakeDeviceServer server(true);
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(Rfc2217At(server.Port()));
    Open(port, br9600);
    Write(port, "one");
    ASSERT_TRUE(WaitFor([&] { return server.data == "one"; }));
    Open(port, br19200, ptEvenParity);
    Write(port, "two");
    ASSERT_TRUE(WaitFor([&] { return server.data == "onetwo"; }));
    EXPECT_EQ(server.Accepted(), 1);
    std::vector<std::string> rates;
    for (size_t i = 0; i < server.commands.size(); ++i)
        if (server.commands[i].code == kSetBaudRate) {
            rates.push_back(server.commands[i].value);
            EXPECT_EQ(server.commandAt[i], rates.size() == 1 ? 0u : 3u);
        }
    EXPECT_EQ(rates, (std::vector<std::string>{Value(9600), Value(19200)}));
}

struct AnswerCase {
    const char* name;
    std::vector<uint8_t> unanswered;
    bool otherStopSize;
    const char* note;  // in the description, once known
    const char* told;  // of the first asking, to whoever follows the line
    bool toldAtOnce;   // as the answers come, not when their time has passed
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerAnswers : public ::testing::TestWithParam<AnswerCase> {};

// A server that leaves a setting unanswered holds the bytes back no longer
// than the bound, and no more at later openings; one that answers another
// value holds nothing back. Either is named, and what the server set is
// told once it has answered or its time has passed.
TEST_P(ServerAnswers, NamedAndTheLinkGoesOn) {
    FakeDeviceServer server(true);
    server.unanswered = GetParam().unanswered;
    if (GetParam().otherStopSize)
        server.answerWith = [](uint8_t code, const std::string& value) {
            return code == kSetStopSize ? std::string("\x01") : value;
        };
    // Long enough that an opening not held back is told from one that is,
    // on a busy machine too.
    constexpr NetworkTransport::TimeLimits kLimits{1500, 1200};
    ManualNetworkClock clock;
    NetworkTransport port({}, kLimits, &clock);
    std::vector<std::pair<std::string, NetworkClock::Time>> told;
    port.SetNoteHandler([&](const std::string& note) { told.emplace_back(note, clock.Now()); });
    port.SetAddress(Rfc2217At(server.Port()));
    Open(port);
    Write(port, "probe");
    // The line format asked, the purge after it, and the answers taken in.
    ASSERT_TRUE(WaitFor([&] { return server.Got(kPurgeData); }));
    server.AwaitDelivered();
    if (GetParam().toldAtOnce) {
        ASSERT_TRUE(WaitFor([&] { return server.data == "probe"; }));
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front().second, NetworkClock::Time(0));
    } else {
        EXPECT_TRUE(told.empty());
        Turns();
        EXPECT_EQ(server.data, "") << "held while answers are awaited";
        clock.Advance(kLimits.answerMs - 1);
        EXPECT_TRUE(told.empty());
        clock.Advance(1);
        ASSERT_TRUE(WaitFor([&] { return server.data == "probe"; }));
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front().second, NetworkClock::Time(kLimits.answerMs));
    }
    EXPECT_EQ(told.front().first, GetParam().told);
    EXPECT_NE(port.Description().find(GetParam().note), std::string::npos) << port.Description();
    // The next opening is not held back: the clock stands still.
    Open(port);
    Write(port, "again");
    ASSERT_TRUE(WaitFor([&] { return server.data == "probeagain"; }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerAnswers,
    ::testing::Values(
        AnswerCase{"AllAsAsked",
                   {},
                   false,
                   "",
                   "the server set 2400 baud, 8 data bits, no parity, 2 stop bits",
                   true},
        AnswerCase{"StopSizeIgnored",
                   {kSetStopSize},
                   false,
                   "has not answered for the stop bits within 1200 ms",
                   "the server set 2400 baud, 8 data bits, no parity; no answer for the stop bits "
                   "within 1200 ms",
                   false},
        AnswerCase{"AllIgnored",
                   {kSetBaudRate, kSetDataSize, kSetParity, kSetStopSize},
                   false,
                   "baud rate, data bits, parity, stop bits",
                   "no answer from the server for the baud rate, data bits, parity, stop bits "
                   "within 1200 ms",
                   false},
        AnswerCase{"OtherStopSize",
                   {},
                   true,
                   "the server runs 1 stop bit when asked for 2 stop bits",
                   "the server set 2400 baud, 8 data bits, no parity, 1 stop bit (asked for 2 "
                   "stop bits)",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// The search reopens the port every 200 ms or sooner, asking each time: a
// server that never answers a setting holds the bytes back no longer than
// the bound from the first asking, and each asking is told as far as it was
// answered when the next one came.
TEST(NetworkTransport, AnswersAreWaitedForAcrossReopenings) {
    FakeDeviceServer server(true);
    server.unanswered = {kSetStopSize};
    constexpr NetworkTransport::TimeLimits kLimits{1500, 600};
    ManualNetworkClock clock;
    NetworkTransport port({}, kLimits, &clock);
    std::vector<std::string> told;
    port.SetNoteHandler([&](const std::string& note) { told.push_back(note); });
    port.SetAddress(Rfc2217At(server.Port()));
    const auto askings = [&] {
        size_t count = 0;
        for (const FakeDeviceServer::Command& command : server.commands)
            count += command.code == kSetBaudRate;
        return count;
    };
    Open(port, br9600);
    Write(port, "probe");
    // A search step every 100 ms, each asking again.
    const TBaudRate steps[] = {br19200, br14400, br9600, br4800, br2400};
    for (int waited = 0; waited < kLimits.answerMs; waited += 100) {
        const size_t asked = static_cast<size_t>(waited / 100) + 1;
        ASSERT_TRUE(WaitFor([&] { return askings() == asked; }));
        server.AwaitDelivered();
        Turns();
        EXPECT_EQ(server.data, "") << "held at " << waited << " ms";
        clock.Advance(100);
        if (waited + 100 < kLimits.answerMs) Open(port, steps[asked % std::size(steps)]);
    }
    ASSERT_TRUE(WaitFor([&] { return server.data == "probe"; }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(),
              "the server set 9600 baud, 8 data bits, no parity; no answer for the stop bits");
}

TEST(NetworkTransport, PlainSocketCarriesBytesAsTheyAre) {
    FakeDeviceServer server(false);
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(SocketAt(server.Port()));
    Open(port);
    Write(port,
          "a\xff"
          "b");
    ASSERT_TRUE(WaitFor([&] { return server.raw.size() >= 3; }));
    EXPECT_EQ(server.raw,
              "a\xff"
              "b");
    server.Send(std::string(300, '\xff'));
    server.AwaitDelivered();
    // The receive queue keeps the first 255.
    EXPECT_EQ(ReadAll(port), std::string(255, '\xff'));
}

// Bytes written while the port is closed go out first at the next opening;
// bytes the line brings while it is closed are not received.
TEST(NetworkTransport, QueuesAcrossClosing) {
    FakeDeviceServer server(true);
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(Rfc2217At(server.Port()));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return server.Got(kPurgeData); }));
    port.SetActive(false);
    Write(port, "queued ");
    server.SendData("while closed");
    server.AwaitDelivered();
    EXPECT_EQ(server.data, "");
    Open(port);
    Write(port, "new");
    ASSERT_TRUE(WaitFor([&] { return server.data == "queued new"; }));
    EXPECT_EQ(ReadAll(port), "");
    server.SendData("answer");
    std::string got;
    ASSERT_TRUE(WaitFor([&] { return (got += ReadAll(port)) == "answer"; }));
}

struct FailureCase {
    const char* name;
    std::string host;
    bool listening;  // a server that never takes the connection
    bool lookupAnswers;
    bool timesOut;  // known only once the connection's time has passed
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionFailures : public ::testing::TestWithParam<FailureCase> {};

// The opening is open at once; once the connection has failed, the next
// opening is refused with the host, the port and why. No call waits: the
// calls are made with the clock standing still, and only its moving ends a
// wait for a connection that never comes.
TEST_P(ConnectionFailures, NamedAtTheNextOpeningWithoutWaiting) {
    const FailureCase& c = GetParam();
    // A listening socket whose one place in the queue is taken never
    // completes another connection: the system drops the client's calls.
    int stuck = -1;
    int filler = -1;
    uint16_t port = ClosedPort();
    if (c.listening) {
        stuck = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(stuck, 0), 0);
        socklen_t length = sizeof address;
        getsockname(stuck, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        filler = socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    int lookups = 0;
    NetworkTransport::HostLookup lookup = [&](const QString&, QObject*,
                                              NetworkTransport::Found found) {
        ++lookups;
        if (c.lookupAnswers) found({}, QStringLiteral("Host not found"));
    };
    ManualNetworkClock clock;
    NetworkTransport transport(lookup, kShort, &clock);
    transport.SetAddress({NetworkAddress::Protocol::rfc2217, c.host, port});
    Open(transport);
    EXPECT_TRUE(transport.Active());
    std::string reason;
    // The link's next opening, as its search step or retry makes it.
    const auto refused = [&] {
        transport.Read(nullptr, 0);
        try {
            Open(transport);
        } catch (const EComm32Error& error) {
            reason = error.what();
        }
        return !reason.empty();
    };
    if (c.timesOut) {
        Turns();
        EXPECT_FALSE(refused()) << "refused before the connection's time has passed: " << reason;
        clock.Advance(kShort.connectMs - 1);
        EXPECT_FALSE(refused()) << reason;
        clock.Advance(1);
    }
    ASSERT_TRUE(WaitFor(refused));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    if (c.host == "127.0.0.1")
        EXPECT_NE(reason.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << reason;
    if (!c.lookupAnswers && c.host != "127.0.0.1") EXPECT_GE(lookups, 1);
    if (stuck >= 0) close(stuck);
    if (filler >= 0) close(filler);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionFailures,
    ::testing::Values(FailureCase{"Refused", "127.0.0.1", false, true, false,
                                  " refused the connection"},
                      FailureCase{"TimedOut", "127.0.0.1", true, true, true, "within 1500 ms"},
                      FailureCase{"NameNotFound", "instrument.invalid", false, true, false,
                                  "cannot find the host instrument.invalid (Host not found)"},
                      FailureCase{"LookupNeverAnswers", "instrument.invalid", false, false, true,
                                  "within 1500 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// As an adapter pulled out: the port closes itself and says why; the next
// openings are refused while the server is away, and the one after it has
// come back opens it.
TEST(NetworkTransport, DroppedConnectionClosesThePortUntilTheServerIsBack) {
    auto server = std::make_unique<FakeDeviceServer>(true);
    const uint16_t at = server->Port();
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(Rfc2217At(at));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return server->Got(kPurgeData); }));
    server.reset();
    ASSERT_TRUE(WaitFor([&] { return !port.Active(); }));
    EXPECT_NE(port.Description().find("closed the connection"), std::string::npos)
        << port.Description();
    EXPECT_THROW(Open(port), EComm32Error);
    ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
    try {
        Open(port);
        FAIL() << "opened with no server";
    } catch (const EComm32Error& error) {
        EXPECT_NE(std::string(error.what()).find("refused the connection"), std::string::npos)
            << error.what();
    }
    FakeDeviceServer back(true);
    back.Close();
    ASSERT_TRUE(back.Listen(at));
    bool opened = false;
    ASSERT_TRUE(WaitFor([&] {
        try {
            Open(port);
            opened = true;
        } catch (const EComm32Error&) {
        }
        return opened;
    }));
    Write(port, "again");
    ASSERT_TRUE(WaitFor([&] { return back.data == "again"; }));
}

// The link tries a port that is not open again every second. A server that
// comes back between two of its tries is called meanwhile, so that the
// next try finds the connection made: after a refusal, and after a
// connection that stood a while went.
TEST(NetworkTransport, ServerBackBetweenOpeningsIsConnectedByTheNextOne) {
    constexpr NetworkTransport::TimeLimits kLimits{1500, 300, 100, 2000};
    const uint16_t at = ClosedPort();
    ManualNetworkClock clock;
    NetworkTransport port({}, kLimits, &clock);
    port.SetAddress(Rfc2217At(at));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
    EXPECT_THROW(Open(port), EComm32Error);
    ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
    auto server = std::make_unique<FakeDeviceServer>(true);
    server->Close();
    ASSERT_TRUE(server->Listen(at));
    clock.Advance(kLimits.redialMs - 1);
    EXPECT_FALSE(Calling(port));
    clock.Advance(1);
    EXPECT_TRUE(Calling(port)) << "called again " << kLimits.redialMs << " ms after the refusal";
    ASSERT_TRUE(WaitFor([&] { return server->HasClient() && port.Connected(); }));
    EXPECT_NO_THROW(Open(port));
    Write(port, "first");
    ASSERT_TRUE(WaitFor([&] { return server->data == "first"; }));

    clock.Advance(NetworkTransport::kStoodMs);
    server.reset();
    ASSERT_TRUE(WaitFor([&] { return !port.Active(); }));
    FakeDeviceServer back(true);
    back.Close();
    ASSERT_TRUE(back.Listen(at));
    clock.Advance(kLimits.redialMs);
    ASSERT_TRUE(WaitFor([&] { return back.HasClient() && port.Connected(); }));
    EXPECT_NO_THROW(Open(port));
    Write(port, "again");
    ASSERT_TRUE(WaitFor([&] { return back.data == "again"; }));
}

// A server that hangs up at once is called again only by an opening, and
// so is one that refused a port the link no longer asks for.
TEST(NetworkTransport, CalledOnlyByOpeningsWhenHungUpAtOnceOrLeftAlone) {
    constexpr NetworkTransport::TimeLimits kLimits{1500, 300, 100, 500};
    FakeDeviceServer hangingUp(true);
    hangingUp.hangUp = true;
    ManualNetworkClock clock;
    NetworkTransport port({}, kLimits, &clock);
    port.SetAddress(Rfc2217At(hangingUp.Port()));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return !port.Active(); }));
    clock.Advance(5 * kLimits.redialMs);
    EXPECT_FALSE(Calling(port));
    EXPECT_EQ(hangingUp.Accepted(), 1);
    EXPECT_THROW(Open(port), EComm32Error);
    EXPECT_TRUE(WaitFor([&] { return hangingUp.Accepted() == 2; }));

    const uint16_t at = ClosedPort();
    port.SetAddress(Rfc2217At(at));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
    EXPECT_THROW(Open(port), EComm32Error);
    // Called again every redialMs while asked for, then left alone.
    int calls = 0;
    for (int waited = 0; waited < kLimits.askedWithinMs + 2 * kLimits.redialMs;
         waited += kLimits.redialMs) {
        ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
        clock.Advance(kLimits.redialMs);
        calls += Calling(port);
    }
    EXPECT_EQ(calls, kLimits.askedWithinMs / kLimits.redialMs - 1);
    ASSERT_TRUE(WaitFor([&] { return !Calling(port); }));
    FakeDeviceServer late(true);
    late.Close();
    ASSERT_TRUE(late.Listen(at));
    clock.Advance(5 * kLimits.redialMs);
    EXPECT_FALSE(Calling(port));
    EXPECT_EQ(late.Accepted(), 0);
}

TEST(NetworkTransport, AnotherAddressDropsTheConnection) {
    FakeDeviceServer first(true);
    FakeDeviceServer second(false);
    ManualNetworkClock clock;
    NetworkTransport port({}, kShort, &clock);
    port.SetAddress(Rfc2217At(first.Port()));
    Open(port);
    ASSERT_TRUE(WaitFor([&] { return first.HasClient() && port.Connected(); }));
    port.SetActive(false);
    port.SetAddress(SocketAt(second.Port()));
    Open(port);
    Write(port, "x");
    ASSERT_TRUE(WaitFor([&] { return second.raw == "x"; }));
}

}  // namespace
