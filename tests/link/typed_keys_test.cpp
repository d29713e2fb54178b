// Keys typed on the PC's keyboard wait in a queue of their own behind the
// one-place command slot; clicks and buttons keep replacing what waits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "case_name.h"
#include "link/framing.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

class TypedKeysLink : public LinkFixture {
protected:
    void SetUp() override { instrument = std::make_unique<FakeInstrument>(device); }

    void RunUntilPolling() {
        Start(9600);
        ASSERT_GT(TickUntilSent(PollMessage()), 0);
    }

    // The key codes of the key commands the line carried, in order.
    std::string KeysSent() const {
        std::string codes;
        for (const std::string& write : device.writes)
            for (char code = '0'; code <= '?'; ++code)
                if (write == QueuedMessage(KeyCommand(code))) codes += code;
        return codes;
    }

    // Runs a script of space-separated steps: "t7" types key 7, "c7" clicks
    // it, "b" presses a title-bar button (English), "_" is one tick of 100 ms.
    void Run(const std::string& script) {
        std::istringstream steps(script);
        for (std::string step; steps >> step;) {
            if (step == "_")
                Tick();
            else if (step == "b")
                link.QueueCommand(std::string(Command::SwitchToEnglish));
            else if (step[0] == 't')
                link.TypeKey(KeyCommand(step[1]));
            else if (step[0] == 'c')
                link.QueueCommand(KeyCommand(step[1]));
        }
    }

    std::unique_ptr<FakeInstrument> instrument;
};

struct ScriptCase {
    std::string name;
    bool beforeTheLinkRuns;  // the script runs from the start, during the search
    std::string script;
    std::string keysSent;  // key codes on the line, in order
};

// GoogleTest would otherwise print the case's raw bytes, padding included.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedKeyScript : public TypedKeysLink, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(TypedKeyScript, SendsTheKeysInOrder) {
    const ScriptCase& c = GetParam();
    if (c.beforeTheLinkRuns) {
        Start(9600);
        Run(c.script);
    } else {
        RunUntilPolling();
        Run(c.script);
    }
    Ticks(200);
    EXPECT_EQ(KeysSent(), c.keysSent);
    EXPECT_FALSE(link.CommandPending());
    EXPECT_EQ(link.TypedKeysWaiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TypedKeyScript,
    ::testing::Values(
        ScriptCase{"ThreeTypedAtOnceAllArrive", false, "t1 t2 t3", "123"},
        ScriptCase{"TypedBetweenTicksArriveInOrder", false, "t1 _ t2 _ _ t3 t4", "1234"},
        ScriptCase{"TheSameKeyTwiceIsSentTwice", false, "t5 t5", "55"},
        ScriptCase{"ClicksStillReplaceEachOther", false, "c1 c2", "2"},
        // A click comes after the typed keys that wait; they would overtake
        // it in time, so they are dropped and the click alone is sent.
        ScriptCase{"AClickDropsTheTypedKeysThatWait", false, "t1 t2 t3 c9", "9"},
        ScriptCase{"AClickAfterSomeWereSentDropsOnlyTheRest", false, "t1 t2 t3 _ c9", "19"},
        ScriptCase{"AButtonDropsThemToo", false, "t1 t2 b", ""},
        ScriptCase{"KeysTypedAfterAClickFollowIt", false, "c9 t1 t2", "912"},
        ScriptCase{"TypedDuringTheSearchWaitForTheLink", true, "t1 t2 t3", "123"},
        // One in the slot and sixteen in the queue; the rest are dropped.
        ScriptCase{"OnlySeventeenWaitWhileTheLinkSearches", true,
                   "t0 t1 t2 t3 t4 t5 t6 t7 t8 t9 t: t; t< t= t> t? t0 t1 t2",
                   "0123456789:;<=>?0"}),
    CaseName{});

// Tick by tick: each typed key moves into the slot at the tick that sent the
// one before it and waits there for the reply and a quiet line, as a clicked
// key waits; the line carries nothing else between them.
TEST_F(TypedKeysLink, EachKeyWaitsForTheQuietLineAndNothingComesBetween) {
    RunUntilPolling();
    Ticks(10);
    const size_t before = device.writes.size();
    EXPECT_TRUE(link.TypeKey(KeyCommand('1')));
    EXPECT_EQ(link.PendingCommand(), KeyCommand('1'));  // an empty slot takes it at once
    EXPECT_TRUE(link.TypeKey(KeyCommand('2')));
    EXPECT_TRUE(link.TypeKey(KeyCommand('3')));
    EXPECT_EQ(link.TypedKeysWaiting(), 2u);

    const int first = TickUntilSent(QueuedMessage(KeyCommand('1')), 10);
    ASSERT_GT(first, 0);
    EXPECT_EQ(link.PendingCommand(), KeyCommand('2'));
    EXPECT_TRUE(link.CommandPending());
    EXPECT_EQ(link.TypedKeysWaiting(), 1u);

    const int second = TickUntilSent(QueuedMessage(KeyCommand('2')), 10);
    const int third = TickUntilSent(QueuedMessage(KeyCommand('3')), 10);
    ASSERT_GT(second, first);
    ASSERT_GT(third, second);
    // The reply came and the line fell quiet between each two: not on the
    // next tick at once.
    EXPECT_GT(second - first, 1);
    EXPECT_EQ(second - first, third - second);
    ASSERT_GE(device.writes.size(), before + 3);
    EXPECT_EQ(device.writes[before], QueuedMessage(KeyCommand('1')));
    EXPECT_EQ(device.writes[before + 1], QueuedMessage(KeyCommand('2')));
    EXPECT_EQ(device.writes[before + 2], QueuedMessage(KeyCommand('3')));
}

TEST_F(TypedKeysLink, AFullQueueRefusesTheKey) {
    Start(9600);  // searching: nothing leaves the slot
    for (size_t k = 0; k <= TypedKeys::kCapacity; ++k) EXPECT_TRUE(link.TypeKey(KeyCommand('1')));
    EXPECT_FALSE(link.TypeKey(KeyCommand('2')));
    EXPECT_EQ(link.TypedKeysWaiting(), TypedKeys::kCapacity);
}

}  // namespace
