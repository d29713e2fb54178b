// The link says how many supervisor ticks may pass, with no byte arriving
// and nothing pressed, before one does more than count: the ticks before it
// write nothing, open or close nothing, change no row and tell the observer
// nothing. Checked tick by tick at every instant of long random runs, and
// exactly where the link's timing rules put the next due tick.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "fake_instrument.h"
#include "link/framing.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

// Counts everything the link tells.
class CountingObserver : public LinkObserver {
public:
    int events = 0;
    void BytesSent(std::string_view) override { ++events; }
    void BytesReceived(std::string_view) override { ++events; }
    void PortOpened(const LineSettings&, const std::string&) override { ++events; }
    void PortNotOpened(const LineSettings&, const std::string&) override { ++events; }
    void PortClosed(uint32_t) override { ++events; }
    void PortLost(uint32_t, const std::string&) override { ++events; }
    void SearchStepTaken(int, const SearchStep&) override { ++events; }
    void InstrumentFound(const LineSettings&) override { ++events; }
    void GreetingDue() override { ++events; }
    void LanguageDue(Language) override { ++events; }
    void ReplyTimedOut(int32_t) override { ++events; }
    void RepeatDue() override { ++events; }
    void FellBackToSearch() override { ++events; }
};

class TicksUntilDue : public LinkFixture {
protected:
    void SetUp() override { link.SetObserver(&observer); }

    // What anyone outside the link could see of it.
    struct Seen {
        size_t writes;
        int opens;
        int purges;
        bool active;
        std::string rows[3];
        int events;
        bool operator==(const Seen& o) const {
            return writes == o.writes && opens == o.opens && purges == o.purges &&
                   active == o.active && rows[0] == o.rows[0] && rows[1] == o.rows[1] &&
                   rows[2] == o.rows[2] && events == o.events;
        }
    };
    Seen Now() const {
        return {device.writes.size(),
                device.openCount,
                device.purgeCount,
                device.Active(),
                {display.rows[0], display.rows[1], display.rows[2]},
                observer.events};
    }

    std::string Diff(const Seen& before) const {
        const Seen after = Now();
        std::string what;
        if (after.writes != before.writes) what += "wrote " + device.writes.back() + " ";
        if (after.opens != before.opens || after.active != before.active) what += "port ";
        if (after.purges != before.purges) what += "purged ";
        for (int r = 0; r < 3; ++r)
            if (after.rows[r] != before.rows[r])
                what += "row " + std::to_string(r) + " '" + before.rows[r] + "' -> '" +
                        after.rows[r] + "' ";
        if (after.events != before.events) what += "told ";
        return what;
    }

    // One step of 20 ms on the drive's grid: Timer0 every 40 ms, Timer1
    // every 100 ms, Timer0 first where they meet.
    void Step() {
        now += 20;
        if (now % 40 == 0) link.Timer0Timer();
        if (now % 100 == 0) {
            link.Timer1Timer();
            ++ticks;
        }
    }

    // From this instant, with nothing arriving: every step before the due
    // Timer1 tick leaves everything as it was. False, with the step, if not.
    ::testing::AssertionResult QuietUntilDue() {
        const int64_t due = link.Timer1TicksUntilDue();
        if (due < 1) return ::testing::AssertionFailure() << "due " << due;
        const Seen before = Now();
        const int target = ticks + static_cast<int>(std::min<int64_t>(due, 400));
        while (true) {
            // The due tick itself may act; everything before it may not.
            if (now % 100 == 80 && ticks + 1 == target) return ::testing::AssertionSuccess();
            Step();
            if (!(Now() == before))
                return ::testing::AssertionFailure()
                       << "something happened at " << now << " ms, " << target - ticks
                       << " ticks before the due one (due was " << due << "): " << Diff(before)
                       << "; phase " << static_cast<int>(supervisor.linkPhase()) << ", reply "
                       << static_cast<int>(scanner.replyState());
            if (due == kNeverDue && ticks >= target) return ::testing::AssertionSuccess();
        }
    }

    CountingObserver observer;
};

// Long runs of random events (answers, silence, noise, presses, typed keys,
// refused and lost ports, the setup dialog holding the port): at every
// instant with nothing waiting to be read, the ticks before the due one
// change nothing.
TEST_F(TicksUntilDue, NothingHappensBeforeTheDueTickAtAnyInstantOfRandomRuns) {
    std::mt19937 random(20261215);
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const TBaudRate bauds[] = {br300, br2400, br9600, br19200};
    const TParity parities[] = {ptNoParity, ptOddParity, ptEvenParity};
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        device.failOpen = false;
        FakeInstrument instrument(device, bauds[run % 4], parities[run % 3]);
        Start(9600);
        int checks = 0;
        for (int step = 0; step < 30000; ++step) {
            Step();
            if (chance(1)) instrument.silent = chance(30);
            if (chance(1)) instrument.cursor = chance(50) ? static_cast<int>(random() % 20) : -1;
            if (chance(1)) instrument.row1 = "PV " + std::to_string(random() % 1000) + " kPa";
            if (chance(1) && instrument.hold) instrument.Release();
            if (chance(1)) instrument.hold = chance(40);
            if (chance(1)) device.Receive(std::string(random() % 40, '\x55'));  // noise
            if (chance(1)) link.QueueCommand(KeyCommand('0' + random() % 10));
            if (chance(1)) link.TypeKey(KeyCommand('0' + random() % 10));
            if (chance(1)) link.SetLanguage(chance(50) ? Language::chinese : Language::english);
            if (chance(1) && chance(20)) device.Unplug();
            if (chance(1) && device.failOpen) device.PlugIn();
            if (chance(1) && chance(20)) {
                link.ClosePort();  // the setup dialog holds the port
                for (int held = random() % 40; held > 0; --held) Step();
                link.OpenPort();
            }
            if (device.rx.empty() && chance(10)) {
                ASSERT_TRUE(QuietUntilDue());
                ++checks;
            }
        }
        EXPECT_GT(checks, 1000);
        device.onLine = nullptr;
    }
}

// Where the next tick that acts is known: the due count points right at it.
TEST_F(TicksUntilDue, PointsAtThePollTheSearchStepTheBlinkAndTheReopening) {
    FakeInstrument instrument(device, br9600, ptNoParity);
    Start(9600);
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    Ticks(1);  // the reply is mirrored
    // Polled every pollTicks (5 at 9600) ticks; one has passed since the poll.
    EXPECT_EQ(link.Timer1TicksUntilDue(), 4);
    Ticks(3);
    EXPECT_EQ(link.Timer1TicksUntilDue(), 1);
    const size_t writes = device.writes.size();
    Ticks(1);
    EXPECT_EQ(device.writes.size(), writes + 1) << "the poll went out at the due tick";

    instrument.cursor = 3;
    Ticks(10);
    EXPECT_LE(link.Timer1TicksUntilDue(), 5) << "the cursor blinks every fifth tick";

    // No port: the rows stay, and the opening is tried again every ten ticks.
    device.Unplug();
    Ticks(1);
    EXPECT_EQ(link.Timer1TicksUntilDue(), 9) << "the tick that noticed counts as the first";
    Ticks(8);
    EXPECT_EQ(link.Timer1TicksUntilDue(), 1);
    // A port that refuses the line settings will refuse them again: nothing is due.
    device.refusal = PortRefusal::settingsRefused;
    Ticks(1);
    EXPECT_EQ(link.Timer1TicksUntilDue(), kNeverDue);
}

TEST_F(TicksUntilDue, ASearchStepWaitsItsDwellAndAPressIsDueAtOnce) {
    Start(300);  // the stored rate's dwell, 20 ticks at 300 baud, comes first
    Ticks(1);
    ASSERT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    EXPECT_EQ(link.Timer1TicksUntilDue(), 19);
    Ticks(18);
    EXPECT_EQ(link.Timer1TicksUntilDue(), 1);
    const int opens = device.openCount;
    Ticks(1);
    EXPECT_EQ(device.openCount, opens + 1) << "the first step opened the port at its rate";
    EXPECT_EQ(link.Timer1TicksUntilDue(), 2) << "9600, the step's rate, dwells 2";
    link.TypeKey(KeyCommand('5'));
    link.TypeKey(KeyCommand('6'));
    EXPECT_EQ(link.Timer1TicksUntilDue(), 1);
}

}  // namespace
