// The demo's port: the simulator's instrument behind a line that exists in
// memory, on a clock the tests move by hand.
#include "demo/simulated_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "demo/demo_choices.h"
#include "fake_transport.h"
#include "link/device_link.h"
#include "link/framing.h"
#include "sim/frames.h"

using namespace vantiro;

namespace {

const std::string kProbe = "\r\r\rDL\r";

// The port on its own; its clock stands still until a test moves it.
class PortAlone {
public:
    explicit PortAlone(const std::string& choices = "")
        : port(
              ParseDemoChoices(choices).instrument, [this] { return nowMs; }, 7) {}

    void Open(TBaudRate baud, TParity parity = ptNoParity, int byteSize = 8) {
        LineControl& line = *port.Line();
        line.SetBaud(baud);
        line.SetParity(parity);
        line.SetByteSize(byteSize);
        line.SetStopBits(sbTwoStopBit);
        line.SetFlowControl(fcNone);
        port.SetActive(true);
    }
    void Write(const std::string& bytes) {
        port.Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    std::string ReadAt(double ms) {
        nowMs = ms;
        uint8_t buffer[512];
        const int n = port.Read(buffer, sizeof buffer);
        return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }

    double nowMs = 0;
    SimulatedPort port;
};

// At 2400 baud a byte takes 11 bits, 4.58 ms: the 6-byte probe is in after
// 27.5 ms, and the 22-byte "UP" reply follows it byte by byte.
TEST(SimulatedPort, AnswersArriveAtTheLineRateNotAllAtOnce) {
    PortAlone line;
    line.Open(br2400);
    line.Write(kProbe);
    EXPECT_EQ(line.ReadAt(27.4), "") << "the probe is not in yet, so nothing is answered";
    EXPECT_EQ(line.ReadAt(73.5), sim::UpReply().substr(0, 10)) << "10 bytes in 46 ms";
    EXPECT_EQ(line.ReadAt(500), sim::UpReply().substr(10));
}

struct FormatCase {
    std::string name;
    std::string choices;  // the instrument's
    TBaudRate baud;       // the port's
    TParity parity;
    int byteSize;
    bool answered;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class LineFormats : public ::testing::TestWithParam<FormatCase> {};

// The instrument obeys and answers only what is sent in its own format:
// the line search has to find it.
TEST_P(LineFormats, OnlyTheInstrumentsOwnIsObeyedAndAnswered) {
    const FormatCase& c = GetParam();
    PortAlone line(c.choices);
    line.Open(c.baud, c.parity, c.byteSize);
    line.Write("\r\nM<\r");  // MENU, unanswered
    line.Write(kProbe);
    const std::string heard = line.ReadAt(2000);
    EXPECT_EQ(line.port.Instrument().Menu().Render(50).row1.starts_with("11 "), c.answered)
        << "the MENU key obeyed";
    if (c.answered)
        EXPECT_EQ(heard, sim::UpReply());
    else
        EXPECT_EQ(heard.find("UP"), std::string::npos) << heard;
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedPort, LineFormats,
    ::testing::Values(FormatCase{"Its2400", "", br2400, ptNoParity, 8, true},
                      FormatCase{"Not9600", "", br9600, ptNoParity, 8, false},
                      FormatCase{"NotOddParity", "", br2400, ptOddParity, 8, false},
                      FormatCase{"NotSevenDataBits", "", br2400, ptNoParity, 7, false},
                      FormatCase{"ChosenEvenParity", "parity=even", br2400, ptEvenParity, 8, true},
                      FormatCase{"ChosenEvenNotNone", "parity=even", br2400, ptNoParity, 8, false},
                      FormatCase{"Chosen9600", "baud=9600", br9600, ptNoParity, 8, true}),
    CaseName{});

// An answer sent in the instrument's format is read in the port's: after a
// change of rate what is still to come arrives as noise.
TEST(SimulatedPort, AnAnswerHeardAtAnotherRateIsNoise) {
    PortAlone line;
    line.Open(br2400);
    line.Write(kProbe);
    line.nowMs = 35;  // the reply's first byte is in
    line.Open(br9600);
    const std::string heard = line.ReadAt(500);
    ASSERT_EQ(heard.size(), sim::UpReply().size());
    EXPECT_EQ(heard[0], 'U');
    EXPECT_NE(heard.substr(1), sim::UpReply().substr(1));
}

// The queue rules every port keeps (transport.h).
TEST(SimulatedPort, KeepsThePortsQueueRules) {
    {
        PortAlone line;  // what reaches a closed port is lost
        line.Open(br2400);
        line.Write(kProbe);
        line.nowMs = 30;
        line.port.SetActive(false);
        line.nowMs = 400;
        line.port.SetActive(true);
        EXPECT_EQ(line.ReadAt(500), "");
    }
    {
        PortAlone line;  // received before a close, read after it
        line.Open(br2400);
        line.Write(kProbe);
        line.nowMs = 500;
        line.port.SetActive(false);
        EXPECT_EQ(line.ReadAt(600), sim::UpReply());
    }
    {
        PortAlone line;  // written while closed: out with the first Write after the opening
        line.Write(kProbe);
        line.nowMs = 100;
        line.Open(br2400);
        EXPECT_EQ(line.ReadAt(1000), "");
        line.Write("");
        EXPECT_EQ(line.ReadAt(2000), sim::UpReply());
    }
    {
        PortAlone line;  // 255 unread bytes at most, the oldest kept
        line.Open(br2400);
        for (int i = 0; i < 12; ++i) line.Write(kProbe);
        std::string expected;
        for (int i = 0; i < 12; ++i) expected += sim::UpReply();
        EXPECT_EQ(line.ReadAt(5000), expected.substr(0, kQueueLimit));
    }
}

// The link core on the demo's port, its ticks run on the port's clock as
// the session's drive runs them: the reply scanner every 40 ms, the
// supervisor every 100 ms.
class LinkOnClock : public LinkObserver {
public:
    explicit LinkOnClock(const std::string& choices,
                         const LineSettings& settings = {1, 9600, 0, 8, 2})
        : port(
              ParseDemoChoices(choices).instrument, [this] { return static_cast<double>(nowMs); },
              11),
          link(port, display) {
        link.SetObserver(this);
        link.SetActiveSettings(settings);
        link.OpenPort();
    }
    ~LinkOnClock() override { link.SetObserver(nullptr); }

    // Runs the link until `until` ms of the clock, or until done() holds
    // after a supervisor tick.
    template <typename Done>
    void RunUntil(int64_t until, Done done) {
        while (nowMs < until) {
            nowMs += 20;
            if (nowMs % 40 == 0) link.Timer0Timer();
            if (nowMs % 100 == 0) {
                link.Timer1Timer();
                if (display.Row1().starts_with("PV")) readings.insert(display.Row1());
                if (done()) return;
            }
        }
    }
    void RunUntil(int64_t until) {
        RunUntil(until, [] { return false; });
    }

    void SearchStepTaken(int index, const SearchStep&) override { lastStep = index; }
    void InstrumentFound(const LineSettings& settings) override {
        found.push_back({nowMs, lastStep, settings.baud});
    }
    void FellBackToSearch() override { fallBacks.push_back(nowMs); }
    void BytesSent(std::string_view bytes) override {
        if (bytes == "\r\nLCD\r") lastPollMs = nowMs;
    }
    void BytesReceived(std::string_view bytes) override {
        if (lastPollMs >= 0) answerDelays.push_back(nowMs - lastPollMs);
        lastPollMs = -1;
        received += bytes;
    }

    struct Found {
        int64_t atMs;
        int step;
        uint32_t baud;
    };

    int64_t nowMs = 0;
    FakeDisplay display;
    SimulatedPort port;
    DeviceLink link;

    int lastStep = -1;
    std::vector<Found> found;
    std::vector<int64_t> fallBacks;
    int64_t lastPollMs = -1;
    std::vector<int64_t> answerDelays;  // from a poll to the first read of bytes after it
    std::string received;
    std::set<std::string> readings;  // each row 1 of the measurement shown
};

struct SearchCase {
    std::string name;
    std::string choices;
    int step;  // of the line search's table
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(DemoSearch, FindsTheInstrumentAtTheStepOfItsLineFormat) {
    LinkOnClock demo(GetParam().choices);
    demo.RunUntil(40000, [&] { return !demo.found.empty(); });
    ASSERT_EQ(demo.found.size(), 1u) << "not found in 40 s";
    EXPECT_EQ(demo.found[0].step, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedPort, DemoSearch,
    ::testing::Values(SearchCase{"TheDemos2400AtTheSixthStep", "", 5},
                      SearchCase{"Chosen9600AtTheFirst", "baud=9600", 0},
                      SearchCase{"Chosen4800OddInTheSecondPart", "baud=4800,parity=odd", 15},
                      SearchCase{"Chosen2400EvenInTheThirdPart", "baud=2400,parity=even", 27}),
    CaseName{});

TEST(DemoLink, ShowsAMovingReadingWithinFourSecondsOfTheStart) {
    LinkOnClock demo("");
    demo.RunUntil(4000, [&] { return !demo.readings.empty(); });
    ASSERT_FALSE(demo.readings.empty()) << "row 1: " << demo.display.Row1();
    demo.RunUntil(30000);
    EXPECT_GE(demo.readings.size(), 3u) << "the pressure should move";
}

// The search changes only rate and parity: at data bits the instrument
// does not use it is never found.
TEST(DemoLink, AtOtherDataBitsTheSearchNeverFindsIt) {
    LinkOnClock demo("", {1, 9600, 0, 7, 2});
    demo.RunUntil(40000, [&] { return !demo.found.empty(); });
    EXPECT_TRUE(demo.found.empty());
}

// The 96 button: the instrument answers at 2400 (its baud rate page), then
// moves to 9600; the link notices the silence, falls back and finds it at
// 9600.
TEST(DemoLink, AnInstrumentAskedFor9600AnswersThenIsFoundThere) {
    LinkOnClock demo("");
    demo.RunUntil(5000, [&] { return !demo.readings.empty(); });
    demo.link.QueueCommand(std::string(Command::Set9600));
    demo.RunUntil(8000, [&] { return demo.display.Row1().starts_with("62 "); });
    EXPECT_TRUE(demo.display.Row1().starts_with("62 ")) << demo.display.Row1();
    EXPECT_TRUE(demo.fallBacks.empty());
    demo.RunUntil(40000, [&] { return demo.found.size() == 2; });
    ASSERT_EQ(demo.found.size(), 2u);
    EXPECT_EQ(demo.found[1].baud, 9600u);
    EXPECT_EQ(demo.fallBacks.size(), 1u);
}

// The classroom's choices: noise before frames, late answers, a silence.
// Each is held against the plain demo, so that the difference is the
// choice's.

// How many display frames some noise stands right before: without noise
// a display frame (SOH ...) follows the CR that ends the cursor frame.
int FramesAfterNoise(const std::string& bytes) {
    int n = 0;
    for (size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] == '\x01' && bytes[i - 1] != '\r') ++n;
    return n;
}

TEST(DemoLink, GarbageComesBeforeFramesAndTheReadingStillShows) {
    LinkOnClock garbage("garbage");
    garbage.RunUntil(15000);
    EXPECT_GE(FramesAfterNoise(garbage.received), 10);
    EXPECT_GE(garbage.readings.size(), 2u);

    LinkOnClock plain("");
    plain.RunUntil(15000);
    EXPECT_EQ(FramesAfterNoise(plain.received), 0);
}

TEST(DemoLink, LateAnswersComeLateAndTheReadingStillShows) {
    LinkOnClock late("delay=250");
    late.RunUntil(15000);
    ASSERT_GE(late.answerDelays.size(), 5u);
    for (const int64_t delay : late.answerDelays) EXPECT_GE(delay, 250);
    EXPECT_GE(late.readings.size(), 2u);

    LinkOnClock plain("");
    plain.RunUntil(15000);
    ASSERT_GE(plain.answerDelays.size(), 5u);
    for (const int64_t delay : plain.answerDelays) EXPECT_LT(delay, 100);
}

TEST(DemoLink, ASilenceSendsTheLinkBackToTheSearchAndItFindsTheInstrumentAfter) {
    LinkOnClock demo("silent-at=10,silent-for=5");
    demo.RunUntil(45000, [&] { return demo.found.size() == 2; });
    ASSERT_EQ(demo.fallBacks.size(), 1u);
    EXPECT_GT(demo.fallBacks[0], 10000);
    EXPECT_LT(demo.fallBacks[0], 15000);
    ASSERT_EQ(demo.found.size(), 2u);
    EXPECT_GT(demo.found[1].atMs, 15000);
}

}  // namespace
