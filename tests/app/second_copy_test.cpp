/*
 * Checks the two texts used when a second copy starts: the record describing the running copy, and
 * the line that tells the user what to do about it. The line is built from the record's text, so
 * the two formats must change together.
 */
#include "app/second_copy.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantiro;

namespace {

// An empty display also drops the word " on ", so the record never ends in a dangling phrase.
TEST(RunningCopyRecord, SaysTheProcessWhetherADemoAndTheDisplay) {
    EXPECT_EQ(RunningCopyRecord(1234, false, "display :0"), "process 1234 on display :0");
    EXPECT_EQ(RunningCopyRecord(99, true, "Wayland display wayland-1"),
              "process 99, the demo, on Wayland display wayland-1");
    EXPECT_EQ(RunningCopyRecord(7, true, ""), "process 7, the demo");
}

// The number after "process " is repeated in the kill hint: 1234 gives "kill 1234".
TEST(SecondCopyLine, NamesTheRunningCopyAndWhatToDo) {
    const struct {
        std::string record;
        std::string line;
    } cases[] = {
        {"process 1234, the demo, on display :0",
         "vantiro: another copy runs for this user (process 1234, the demo, on display :0), and "
         "only one may: close its window (or end it: kill 1234), then start again\n"},
        // A record from another version, or none yet: no process to name.
        {"something else",
         "vantiro: another copy runs for this user (something else), and only "
         "one may: close its window, then start again\n"},
        {"",
         "vantiro: another copy runs for this user, and only one may: close it, then start "
         "again\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(SecondCopyLine(c.record), c.line) << c.record;
}

}  // namespace
