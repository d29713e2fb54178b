// What the reply scanner gathered at settings the search has left behind
// must not decide the search: neither an "UP" reply that no display frame
// swept away before a fall-back, nor noise that brings the buffer's emptying
// at the 255th byte into the middle of the next step's "UP" reply. Both were
// found by the link soak.
#include <gtest/gtest.h>

#include <string>

#include "fake_instrument.h"
#include "link/framing.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

class SearchBuffer : public LinkFixture {
protected:
    int TickUntilPhase(LinkPhase phase, int limit) {
        for (int i = 0; i < limit; ++i) {
            Tick();
            if (supervisor.linkPhase() == phase) return ticks;
        }
        return -1;
    }

    FakeInstrument instrument{device, br9600, ptNoParity};
};

// The instrument answers "UP" and is then set to other line settings on its
// own keypad before the greeting is answered: the "UP" reply stays in the
// buffer through the running phase, and after the fall-back it would end
// every new search at once, at the port's settings, without end.
TEST_F(SearchBuffer, AnUpReplyLeftFromBeforeAFallBackDoesNotEndTheNewSearch) {
    Start(9600);
    ASSERT_GT(TickUntilPhase(LinkPhase::found, 20), 0);
    instrument.baud = br2400;
    instrument.parity = ptEvenParity;
    ASSERT_GT(TickUntilPhase(LinkPhase::searching, 100), 0) << "three time-outs fall back";
    EXPECT_EQ(scanner.rxLength(), 0);

    // One pass of the table finds it at its own step, 2400 baud even parity.
    ASSERT_GT(TickUntilPhase(LinkPhase::found, 200), 0);
    EXPECT_EQ(link.ActiveSettings().baud, 2400u);
    EXPECT_EQ(link.ActiveSettings().parity, 2u);
}

// 240 bytes of noise during step 0: the "UP" reply to step 1's probe would
// straddle the 255th byte and be cut in two.
TEST_F(SearchBuffer, NoiseGatheredAtOneStepDoesNotCutTheNextStepsUpReply) {
    instrument.baud = br19200;  // found at step 1
    Start(9600);
    ASSERT_GT(TickUntilSent(SearchProbe(), 5), 0);  // step 0
    device.Receive(std::string(240, 'x'));
    Tick();
    ASSERT_EQ(scanner.rxLength(), 240);

    ASSERT_GT(TickUntilPhase(LinkPhase::found, 2), 0) << "found at step 1, within its dwell";
    EXPECT_EQ(link.ActiveSettings().baud, 19200u);
}

}  // namespace
