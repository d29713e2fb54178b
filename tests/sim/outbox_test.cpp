/*
 * Queues answers in an Outbox and checks which bytes come due at which time under a delay,
 * splitting and noise. The tests pass the time in as a value and never sleep. NextDue tells when
 * the next bytes are due, and TakeDue hands over what is due by the time it is given.
 */
#include <gtest/gtest.h>

#include <set>

#include "sim/frames.h"
#include "sim/outbox.h"

namespace {

using namespace std::chrono_literals;
using sim::Outbox;
using sim::Shaping;
using Clock = Outbox::Clock;

const Clock::time_point t0 = Clock::time_point() + 1h;
const std::vector<std::string> kAnswer = {sim::CursorFrame(5), sim::DisplayFrame("ROW 1", "ROW 2")};
// Must stay below kAnswer: globals of one source file are initialised in the order of their
// definition.
const std::string kAnswerBytes = kAnswer[0] + kAnswer[1];

// Everything the outbox sends, with the times at which it comes due.
std::vector<std::pair<Clock::time_point, std::string>> Drain(Outbox& box) {
    // TakeDue has to remove what it returns, or the loop below would not end.
    std::vector<std::pair<Clock::time_point, std::string>> sent;
    while (const auto due = box.NextDue()) sent.emplace_back(*due, box.TakeDue(*due));
    return sent;
}

TEST(Outbox, SendsAnAnswerAtOnceWithoutShaping) {
    Outbox box(Shaping{});
    box.Queue(kAnswer, t0);
    EXPECT_EQ(box.TakeDue(t0), kAnswerBytes);
    EXPECT_FALSE(box.NextDue());
}

TEST(Outbox, HoldsAnAnswerForTheDelay) {
    Outbox box(Shaping{150ms, 1, false});
    box.Queue(kAnswer, t0);
    // One millisecond early yields nothing and leaves the answer queued.
    EXPECT_EQ(box.TakeDue(t0 + 149ms), "");
    EXPECT_EQ(box.NextDue(), t0 + 150ms);
    EXPECT_EQ(box.TakeDue(t0 + 150ms), kAnswerBytes);
}

TEST(Outbox, SplitsEachFrameIntoPiecesAPauseApart) {
    Outbox box(Shaping{0ms, 3, false});
    box.Queue(kAnswer, t0);
    const auto sent = Drain(box);
    ASSERT_EQ(sent.size(), 6u);
    std::string joined;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The pauses run on across the border between frames: with three pieces to a frame, the
        // display frame starts three pauses after t0.
        EXPECT_EQ(sent[i].first, t0 + i * Outbox::kPiecePause);
        EXPECT_FALSE(sent[i].second.empty());
        joined += sent[i].second;
    }
    EXPECT_EQ(joined, kAnswerBytes);
}

TEST(Outbox, KeepsAnswersInOrderWhenALaterOneIsDueSooner) {
    Outbox box(Shaping{0ms, 4, false});
    box.Queue({sim::UpReply()}, t0);
    box.Queue(kAnswer, t0 + 1ms);  // would be due before the first is out
    std::string joined;
    for (const auto& [due, bytes] : Drain(box)) joined += bytes;
    EXPECT_EQ(joined, sim::UpReply() + kAnswerBytes);
}

TEST(Outbox, PutsNoiseBeforeEachFrameThatCannotFormAMarker) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        Outbox box(Shaping{0ms, 1, true}, seed);
        box.Queue(kAnswer, t0);
        const std::string sent = box.TakeDue(t0);

        const std::size_t cursorAt = sent.find(kAnswer[0]);
        const std::size_t displayAt = sent.find(kAnswer[1]);
        ASSERT_NE(cursorAt, std::string::npos) << "seed " << seed;
        ASSERT_NE(displayAt, std::string::npos) << "seed " << seed;
        const std::string before = sent.substr(0, cursorAt);
        // 6 is the length of the cursor frame and 49 that of the display frame, after which
        // nothing may follow.
        const std::string between = sent.substr(cursorAt + 6, displayAt - cursorAt - 6);
        EXPECT_EQ(displayAt + 49, sent.size());
        for (const std::string& noise : {before, between}) {
            EXPECT_GE(noise.size(), 1u);
            EXPECT_LE(noise.size(), 6u);
            // A cursor frame begins with \x1A and a display frame with \x01, so noise without them
            // cannot begin either.
            EXPECT_EQ(noise.find_first_of(std::string("\x01\x1A\r\n", 4)), std::string::npos)
                << "seed " << seed;
        }
    }
}

}  // namespace
