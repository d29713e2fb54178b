/*
 * Checks when a silence rule keeps the instrument from answering. Replies are counted first, then
 * Silent is asked about one moment in seconds, so the outcome rests on the rule, the count and
 * that time.
 */
#include <gtest/gtest.h>

#include "sim/silence.h"

namespace {

using sim::Silence;
using sim::SilenceRule;

struct SilenceCase {
    const char* name;
    SilenceRule rule;
    unsigned replies;
    double seconds;
    bool silent;
};

void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name << ": after " << c.replies << " replies at " << c.seconds << " s -> "
        << (c.silent ? "silent" : "answers");
}

class SilenceRules : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilenceRules, DecideWhetherTheInstrumentAnswers) {
    Silence silence(GetParam().rule);
    for (unsigned i = 0; i < GetParam().replies; ++i) silence.CountReply();
    EXPECT_EQ(silence.Silent(GetParam().seconds), GetParam().silent);
}

// A rule holds the number of replies allowed, the start of the silence and its length, each of
// which may be unset. A window includes its start but not its end: with 10.0 and 5.0 it is silent
// at 10.0 and answers again at 15.0. A length without a start counts from 0, and a start without a
// length has no end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilenceRules,
    ::testing::Values(SilenceCase{"NoRule", {}, 1000, 1e6, false},
                      SilenceCase{"BeforeTheLastAllowedReply", {3, {}, {}}, 2, 0.0, false},
                      SilenceCase{"AfterTheLastAllowedReply", {3, {}, {}}, 3, 0.0, true},
                      SilenceCase{"AfterZeroReplies", {0, {}, {}}, 0, 0.0, true},
                      SilenceCase{"ForFromTheStart", {{}, {}, 5.0}, 0, 0.0, true},
                      SilenceCase{"ForEnds", {{}, {}, 5.0}, 0, 5.0, false},
                      SilenceCase{"BeforeTheWindow", {{}, 10.0, 5.0}, 0, 9.99, false},
                      SilenceCase{"InTheWindow", {{}, 10.0, 5.0}, 0, 10.0, true},
                      SilenceCase{"AfterTheWindow", {{}, 10.0, 5.0}, 0, 15.0, false},
                      SilenceCase{"AtWithoutForIsForGood", {{}, 10.0, {}}, 0, 1e6, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
