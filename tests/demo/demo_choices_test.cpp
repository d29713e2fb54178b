/*
 * Checks how a comma-separated string of choices becomes the instrument's options plus a list of
 * refused choices. Each test hands ParseDemoChoices one string and compares the fields of the
 * result. Accepted choices change the instrument, while refused ones leave it as it was and are
 * listed with a reason.
 */
#include "demo/demo_choices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace vantiro;

namespace {

TEST(DemoChoices, WithoutChoicesTheInstrumentRunsAt2400WithoutParityOrFaults) {
    // Empty items between commas are skipped without being listed as ignored.
    for (const char* choices : {"", ",", ",,"}) {
        const DemoChoices parsed = ParseDemoChoices(choices);
        EXPECT_EQ(parsed.instrument.baud, 2400u);
        EXPECT_EQ(parsed.instrument.parity, sim::Parity::None);
        EXPECT_FALSE(parsed.instrument.shaping.garbage);
        EXPECT_EQ(parsed.instrument.shaping.delay.count(), 0);
        EXPECT_FALSE(parsed.instrument.silence.at);
        EXPECT_TRUE(parsed.ignored.empty()) << choices;
    }
}

TEST(DemoChoices, TakeTheSimulatorsOptionsByName) {
    const DemoChoices parsed = ParseDemoChoices(
        "garbage,delay=250,split=3,silent-at=20,silent-for=10,silent-after=50,baud=4800,"
        "parity=odd");
    EXPECT_TRUE(parsed.ignored.empty());
    const sim::Options& o = parsed.instrument;
    EXPECT_TRUE(o.shaping.garbage);
    // The units differ by choice: delay is in milliseconds, silent-at and silent-for are in
    // seconds, and silent-after counts replies.
    EXPECT_EQ(o.shaping.delay, std::chrono::milliseconds(250));
    EXPECT_EQ(o.shaping.pieces, 3);
    EXPECT_EQ(o.silence.at, 20.0);
    EXPECT_EQ(o.silence.seconds, 10.0);
    EXPECT_EQ(o.silence.afterReplies, 50u);
    EXPECT_EQ(o.baud, 4800u);
    EXPECT_EQ(o.parity, sim::Parity::Odd);
}

// One wrong choice costs only itself; each is named with why.
TEST(DemoChoices, IgnoreWhatTheyCannotTakeAndKeepTheRest) {
    const DemoChoices parsed = ParseDemoChoices(
        "late,delay=soon,garbage,link=/tmp/COM1,log=-,help,language=zh,garbage=yes,split=50,"
        "baud=9600");
    // The plain garbage took effect earlier, and the refused garbage=yes does not undo it.
    EXPECT_TRUE(parsed.instrument.shaping.garbage);
    EXPECT_EQ(parsed.instrument.shaping.delay.count(), 0);
    // split=50 is just past the upper limit of 49, so the default of 1 stays.
    EXPECT_EQ(parsed.instrument.shaping.pieces, 1);
    EXPECT_EQ(parsed.instrument.baud, 9600u);
    EXPECT_TRUE(parsed.instrument.linkPath.empty());
    EXPECT_TRUE(parsed.instrument.logPath.empty());
    // Refusals keep the order of the input. A known name with a bad value carries the option's own
    // message, such as "--delay: ...", while a name not offered here gets "no such choice".
    const std::vector<std::string> expected = {
        "late: no such choice",
        "delay=soon: --delay: not milliseconds: soon",
        "link=/tmp/COM1: no such choice",
        "log=-: no such choice",
        "help: no such choice",
        "language=zh: no such choice",
        "garbage=yes: --garbage: takes no value",
        "split=50: --split: 1 to 49, not 50",
    };
    EXPECT_EQ(parsed.ignored, expected);
}

TEST(DemoChoices, ALaterChoiceOfTheSameNameWins) {
    EXPECT_EQ(ParseDemoChoices("baud=4800,baud=1200").instrument.baud, 1200u);
}

}  // namespace
