// Servers that misbehave on purpose: one that changes its mind about the
// line settings at every byte, and one that floods. Their cost to whoever
// follows the line, and to the program, stays small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_device_server.h"
#include "manual_network_clock.h"
#include "serial/network_transport.h"
#include "serial/note_gate.h"

using namespace vantiro;
using namespace vantiro::telnet;

namespace {

using Time = NoteGate::Time;

TEST(NoteGate, LetsEachChangeThroughAndAFewAMinuteAtMost) {
    struct Case {
        const char* name;
        std::vector<std::string> notes;  // one a second
        int let;
        std::string heldBack;  // told when the minute ends
    };
    std::vector<std::string> toggling, many;
    for (int i = 0; i < 50; ++i) toggling.push_back(i % 2 ? "refused" : "agreed");
    for (int i = 0; i < 25; ++i) many.push_back("note " + std::to_string(i));
    const Case cases[] = {
        {"each once", {"a", "b", "a"}, 3, ""},
        {"a repeat is held back", {"a", "a", "a", "b"}, 2, "2 further notes"},
        {"toggling past the minute's share", toggling, NoteGate::kPerMinute, "30 further notes"},
        {"many different ones", many, NoteGate::kPerMinute, "5 further notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteGate gate;
        int let = 0;
        for (size_t i = 0; i < c.notes.size(); ++i)
            let += gate.Let(c.notes[i], Time(1000 * int(i))) ? 1 : 0;
        EXPECT_EQ(let, c.let);
        EXPECT_EQ(gate.HeldBack(Time(59'000)), "");  // not before the minute is over
        const std::string line = gate.HeldBack(Time(61'000));
        EXPECT_EQ(line.substr(0, c.heldBack.size()), c.heldBack) << line;
        EXPECT_EQ(c.heldBack.empty(), line.empty()) << line;
        EXPECT_FALSE(gate.Due());
        // A new minute lets notes through again.
        EXPECT_TRUE(gate.Let("later", Time(62'000)));
    }
}

// A port on the test's clock, open on a server of the test's own.
struct OpenPort {
    explicit OpenPort(bool rfc2217) : server(rfc2217), port({}, {1500, 300}, &clock) {
        port.SetNoteHandler([this](const std::string& note) { notes.push_back(note); });
        port.SetAddress(
            {rfc2217 ? NetworkAddress::Protocol::rfc2217 : NetworkAddress::Protocol::socket,
             "127.0.0.1", server.Port()});
        port.SetActive(true);
        port.Purge();
        WaitFor([&] { return server.HasClient() && port.Connected(); });
        server.AwaitQuiet();
        clock.Advance(400);  // past any answer's time
    }
    // Moves the clock on by count reading windows, one at a time.
    void Windows(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(NetworkTransport::kReadWindowMs);
            Turns();
        }
    }
    std::string Read() {
        uint8_t buffer[255];
        std::string out;
        for (int n; (n = port.Read(buffer, sizeof buffer)) > 0;)
            out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        return out;
    }

    FakeDeviceServer server;
    ManualNetworkClock clock;
    NetworkTransport port;
    std::vector<std::string> notes;
};

TEST(HostileServer, OptionsToggledAtEveryByteCostTheTraceAFewLinesAMinute) {
    OpenPort open(true);
    ASSERT_TRUE(open.port.Active());
    const size_t before = open.notes.size();
    std::string toggles;
    for (int i = 0; i < 3000; ++i) toggles += "\xff\xfe\x2c\xff\xfd\x2c";  // DONT, DO COM-PORT
    open.server.Send(toggles);
    open.Windows(100);  // time enough to read it all
    const size_t toggledNotes = open.notes.size() - before;
    EXPECT_GT(toggledNotes, 0u);
    EXPECT_LE(toggledNotes, size_t(NoteGate::kPerMinute));
    // The minute's end tells, in one line, what was left out.
    open.clock.Advance(60'000);
    ASSERT_GT(open.notes.size(), before + toggledNotes);
    EXPECT_NE(open.notes.back().find("further notes on the server over the last minute"),
              std::string::npos)
        << open.notes.back();
    size_t bytes = 0;
    for (const std::string& note : open.notes) bytes += note.size();
    EXPECT_LT(bytes, 4096u);
}

TEST(HostileServer, AFloodIsReadNoFasterThanTheLinkTakesItAndTheServerIsHeldBack) {
    OpenPort open(false);
    ASSERT_TRUE(open.port.Active());
    open.server.Send(std::string(1024 * 1024, 'x'));
    // With the clock standing still the port takes one window's share and
    // leaves the rest with the system, whose window holds the server back.
    Turns(50);
    EXPECT_FALSE(open.server.Delivered());
    EXPECT_LE(open.Read().size(), 255u);
    // Each window takes its share; the link reads what it can use.
    open.clock.Advance(NetworkTransport::kReadWindowMs);
    Turns(5);
    EXPECT_EQ(open.Read().size(), 255u);
    EXPECT_FALSE(open.server.Delivered());
}

}  // namespace

namespace {

// A resolver that gives the name the addresses the test lists, in order.
NetworkTransport::HostLookup Resolving(QList<QHostAddress> addresses) {
    return [addresses](const QString&, QObject*, NetworkTransport::Found found) {
        found(addresses, {});
    };
}

// Why the port's openings are refused, once its calls have all failed.
std::string RefusalOf(NetworkTransport& port) {
    std::string refusal;
    WaitFor([&] {
        port.SetActive(false);
        try {
            port.SetActive(true);
        } catch (const EComm32Error& error) {
            refusal = error.what();
            return true;
        }
        return false;
    });
    return refusal;
}

// A port nothing listens on.
uint16_t ClosedPort() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    return closed.serverPort();
}

// "localhost" as Debian's /etc/hosts lists it: ::1 first. A server that
// listens on 127.0.0.1 only is reached through the second address.
TEST(ManyAddresses, EachIsCalledInTurnUntilOneAnswers) {
    FakeDeviceServer server(true);
    ManualNetworkClock clock;
    NetworkTransport port(Resolving({QHostAddress::LocalHostIPv6, QHostAddress::LocalHost}),
                          {1500, 300}, &clock);
    port.SetAddress({NetworkAddress::Protocol::rfc2217, "localhost", server.Port()});
    port.SetActive(true);
    EXPECT_TRUE(WaitFor([&] { return port.Connected(); }));
    EXPECT_TRUE(server.HasClient());
}

TEST(ManyAddresses, WhenNoneAnswersTheRefusalNamesEveryAddressTried) {
    const uint16_t nobody = ClosedPort();
    ManualNetworkClock clock;
    NetworkTransport port(Resolving({QHostAddress::LocalHostIPv6, QHostAddress::LocalHost}),
                          {1500, 300}, &clock);
    port.SetAddress({NetworkAddress::Protocol::rfc2217, "localhost", nobody});
    port.SetActive(true);
    const std::string refusal = RefusalOf(port);
    EXPECT_NE(refusal.find("refused the connection"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("(tried ::1: refused, 127.0.0.1: refused)"), std::string::npos)
        << refusal;
}

// A name with dozens of addresses: the refusal names a few and counts the rest.
TEST(ManyAddresses, ARefusalNamesAFewOfManyAddresses) {
    const uint16_t nobody = ClosedPort();
    ManualNetworkClock clock;
    NetworkTransport port(Resolving(QList<QHostAddress>(40, QHostAddress::LocalHost)), {1500, 300},
                          &clock);
    port.SetAddress({NetworkAddress::Protocol::socket, "many", nobody});
    port.SetActive(true);
    const std::string refusal = RefusalOf(port);
    EXPECT_NE(refusal.find(", and 36 more)"), std::string::npos) << refusal;
    EXPECT_LT(refusal.size(), 300u) << refusal;
}

}  // namespace
