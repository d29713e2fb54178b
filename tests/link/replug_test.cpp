// A port that cannot be opened, or whose device goes away under it, is tried
// again every ten ticks while the reason may pass by itself; once open, the
// link goes on as after a button opened it. Tick by tick.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "case_name.h"
#include "link/framing.h"
#include "link_fixture.h"
#include "report_log.h"

using namespace vantiro;

namespace {

const char* const kErrorWord = "Error";
const char* const kCom1Error = "Can't Open - COM1";

class Replug : public LinkFixture {
protected:
    void Attach() { instrument = std::make_unique<FakeInstrument>(device, br9600, ptNoParity); }

    // Runs until the link has greeted, sent its language and polls.
    void RunUntilRunning() {
        ASSERT_GT(TickUntilSent(LanguageMessage(Language::english)), 0);
        ASSERT_EQ(supervisor.linkPhase(), LinkPhase::running);
    }

    // One tick; how many openings it tried.
    int OpeningsIn(int n = 1) {
        const int before = device.openCount;
        Ticks(n);
        return device.openCount - before;
    }

    void ExpectPortError(const std::string& when) {
        EXPECT_EQ(display.Row1(), kErrorWord) << when;
        EXPECT_EQ(display.Row2(), kCom1Error) << when;
        EXPECT_EQ(display.CursorRow(), "") << when;
    }

    std::unique_ptr<FakeInstrument> instrument;
};

struct RefusalCase {
    const char* name;
    PortRefusal refusal;
    bool triedAgain;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name << (c.triedAgain ? ": tried again" : ": left alone");
}

class RefusedOpening : public Replug, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedOpening, IsTriedAgainEveryTenTicksWhenItMayPass) {
    device.failOpen = true;
    device.refusal = GetParam().refusal;
    Start(9600);
    ASSERT_FALSE(link.PortOpen());
    for (int tick = 1; tick <= 35; ++tick) {
        const bool due = GetParam().triedAgain && tick % kReopenTicks == 0;
        EXPECT_EQ(OpeningsIn(1), due ? 1 : 0) << "tick " << tick;
        ExpectPortError("tick " + std::to_string(tick));
        EXPECT_EQ(supervisor.searchStep(), 0);
        EXPECT_EQ(supervisor.phaseTicks(), 0u);
    }
    EXPECT_FALSE(link.PortOpen());
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(device.tx.empty());
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedOpening,
    ::testing::Values(RefusalCase{"Absent", PortRefusal::absent, true},
                      RefusalCase{"Busy", PortRefusal::busy, true},
                      RefusalCase{"NoPermission", PortRefusal::noPermission, true},
                      RefusalCase{"Other", PortRefusal::other, true},
                      RefusalCase{"SettingsRefused", PortRefusal::settingsRefused, false}),
    CaseName());

TEST_F(Replug, AnAdapterPluggedInAfterTheStartIsSearchedFromStepZero) {
    device.failOpen = true;
    Start(9600);
    EXPECT_EQ(OpeningsIn(9), 0);
    device.PlugIn();
    EXPECT_EQ(OpeningsIn(1), 1);  // the 10th tick
    EXPECT_TRUE(link.PortOpen());
    ExpectPortError("the tick that opened it");
    EXPECT_TRUE(device.writes.empty());
    // From here on as after a button opened the port between two ticks: the
    // 9600 baud in use dwells two ticks before step 0.
    Tick();
    EXPECT_EQ(display.Row1(), "Searching for ...");
    EXPECT_EQ(display.Row2(), kCom1Error);
    EXPECT_EQ(supervisor.phaseTicks(), 1u);
    EXPECT_TRUE(device.writes.empty());
    Tick();
    ASSERT_EQ(device.writes.size(), 1u);
    EXPECT_EQ(device.writes[0], SearchProbe());
    EXPECT_EQ(display.Row2(), "1.  9600,  NONE  2");
    EXPECT_EQ(supervisor.searchStep(), 1);
}

TEST_F(Replug, AnAdapterPulledOutWhileRunningIsTakenUpAgainAndSearchedFor) {
    Attach();
    instrument->cursor = 4;
    Start(9600);
    RunUntilRunning();
    // One time-out before the outage, which the outage forgets.
    instrument->ignoreNext = 1;
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    Ticks(6);
    ASSERT_EQ(supervisor.retryCount(), 1);
    ASSERT_EQ(scanner.cursorColumn(), 4u);
    const size_t writesBefore = device.writes.size();

    device.Unplug();
    EXPECT_EQ(OpeningsIn(1), 0);
    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    EXPECT_EQ(supervisor.retryCount(), 0);
    EXPECT_EQ(scanner.cursorColumn(), kNoCursor);
    ExpectPortError("the tick that noticed");
    for (int tick = 2; tick <= 25; ++tick) {
        EXPECT_EQ(OpeningsIn(1), tick % kReopenTicks == 0 ? 1 : 0) << "tick " << tick;
        ExpectPortError("outage tick " + std::to_string(tick));
    }
    device.PlugIn();
    EXPECT_EQ(OpeningsIn(4), 0);
    EXPECT_EQ(OpeningsIn(1), 1);  // the 30th tick
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(device.writes.size(), writesBefore);  // nothing went out during the outage

    // Step 0 two ticks later; the greeting, then polls; no language again.
    EXPECT_EQ(OpeningsIn(1), 0);
    EXPECT_EQ(display.Row1(), "Searching for ...");
    EXPECT_EQ(OpeningsIn(1), 1);  // step 0 reopens at its own settings
    ASSERT_EQ(device.writes.size(), writesBefore + 1);
    EXPECT_EQ(device.writes.back(), SearchProbe());
    EXPECT_EQ(display.Row2(), "1.  9600,  NONE  2");
    const int probe = ticks;
    EXPECT_EQ(TickUntilSent(GreetingMessage(), 20), probe + 5);
    EXPECT_EQ(TickUntilSent(PollMessage(), 20), probe + 10);
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
    EXPECT_EQ(CountWrites(LanguageMessage(Language::english)), 1);
    EXPECT_EQ(display.Row1().substr(0, 11), "  12.34 kPa");
    // Open again: nothing tries to open it any more.
    EXPECT_EQ(OpeningsIn(100), 0);
    EXPECT_EQ(supervisor.reopenTicks(), 0);
}

TEST_F(Replug, EachReasonIsWrittenOnceNotOnEveryTry) {
    Attach();
    Start(9600);
    RunUntilRunning();
    ReportLog reports;
    link.SetObserver(&reports);
    device.Unplug();
    Ticks(35);  // three tries, all absent
    device.refusal = PortRefusal::busy;
    device.refusalText = "held by minicom";
    Ticks(30);
    device.PlugIn();
    Ticks(30);  // open, searching: each step reopens the port
    EXPECT_EQ(reports.Take(),
              "vantiro: COM1 went away (unplugged?); trying to open it again every second\n"
              "vantiro: cannot open COM1: no such port (trying again every second)\n"
              "vantiro: cannot open COM1: held by minicom (trying again every second)\n"
              "vantiro: COM1 is open\n");
    link.SetObserver(nullptr);
}

// A port on the network counts as open while its connection is being made,
// which may yet fail: it is told open only once connected, and a connection
// that drops is told as such, not as an adapter pulled out.
TEST_F(Replug, APortOnTheNetworkIsToldOpenOnceConnectedAndLostInItsWords) {
    device.overNetwork = true;
    device.failOpen = true;
    device.refusalText = "cannot find the host plc-gw";
    device.refusal = PortRefusal::hostNotFound;
    ReportLog reports;
    link.SetObserver(&reports);
    Start(9600);
    Ticks(5);
    device.failOpen = false;
    device.connected = false;  // opened, the lookup still going
    Ticks(30);
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(reports.Take(),
              "vantiro: cannot open COM1: cannot find the host plc-gw (trying again every "
              "second)\n");
    device.connected = true;
    Ticks(1);
    EXPECT_EQ(reports.Take(), "vantiro: COM1 is open\n");

    device.Unplug();  // the server went: the port closed itself
    Ticks(1);
    EXPECT_EQ(reports.Take(), "vantiro: COM1 lost its connection; connecting again every second\n");
    EXPECT_EQ(link.WhyPortNotOpen(), "the connection was lost");
    link.SetObserver(nullptr);
}

TEST_F(Replug, ARefusedLineFormatIsWrittenWithoutPromisingATry) {
    device.failOpen = true;
    device.refusal = PortRefusal::settingsRefused;
    device.refusalText = "does not take 5 data bits";
    ReportLog reports;
    link.SetObserver(&reports);
    Start(9600);
    Ticks(30);
    EXPECT_EQ(reports.Take(), "vantiro: cannot open COM1: does not take 5 data bits\n");
    link.SetObserver(nullptr);
}

// The Config button holds the port closed for its dialog while the link goes
// on as if it were open: that is not a device gone away.
TEST_F(Replug, APortHeldClosedForTheSetupDialogIsNotTakenForGone) {
    Attach();
    Start(9600);
    RunUntilRunning();
    link.ClosePort();
    EXPECT_EQ(OpeningsIn(5), 0);
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
    EXPECT_NE(display.Row1(), kErrorWord);
}

// A button that fails to open the port of a running link leaves it running;
// opened again by itself, it polls on, pollTicks ticks later, as it would
// after a button.
TEST_F(Replug, ARunningLinkWhosePortAButtonCouldNotOpenGoesOnRunning) {
    Attach();
    Start(9600);
    RunUntilRunning();
    device.failOpen = true;
    link.OpenPort();
    ASSERT_FALSE(link.PortOpen());
    EXPECT_EQ(OpeningsIn(9), 0);
    device.failOpen = false;
    EXPECT_EQ(OpeningsIn(1), 1);
    const int reopened = ticks;
    EXPECT_EQ(TickUntilSent(PollMessage(), 20), reopened + 5);
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
    EXPECT_EQ(CountWrites(SearchProbe()), 1);  // only the first search's
}

}  // namespace
