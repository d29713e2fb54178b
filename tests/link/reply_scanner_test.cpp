#include <gtest/gtest.h>

#include "link_fixture.h"

using namespace vantiro;

namespace {

// The scanner alone: a link past its search, awaiting a reply.
class ReplyScanner : public LinkFixture {
protected:
    void SetUp() override {
        Start();
        s.linkPhase = kRunning;
        s.replyState = kAwaiting;
    }
    void Arrive(const std::string& bytes) { device.Receive(bytes); }
    std::string Frame(const std::string& r1 = "ROW ONE", const std::string& r2 = "ROW TWO") {
        return FakeInstrument::DisplayFrame(r1, r2);
    }
};

TEST_F(ReplyScanner, TakesADisplayFrameOnTheTickItsLastByteArrives) {
    const std::string frame = Frame();
    ASSERT_EQ(frame.size(), 49u);
    Arrive(frame.substr(0, 20));
    link.Timer0Timer();
    Arrive(frame.substr(20, 28));
    link.Timer0Timer();
    EXPECT_EQ(s.replyState, kAwaiting);
    EXPECT_EQ(s.rxLength, 48);
    Arrive(frame.substr(48));
    link.Timer0Timer();
    EXPECT_EQ(s.replyState, kReplied);
    EXPECT_EQ(s.lcdLine1, "ROW ONE             ");
    EXPECT_EQ(s.lcdLine2, "ROW TWO             ");
    EXPECT_EQ(s.rxLength, 0);
}

TEST_F(ReplyScanner, SkipsBytesBeforeAFrameAndDropsEverythingAfterIt) {
    Arrive("noise\x01\r\n" + Frame("FIRST", "A") + Frame("SECOND", "B") + "tail");
    link.Timer0Timer();
    EXPECT_EQ(s.lcdLine1.substr(0, 5), "FIRST");
    EXPECT_EQ(s.rxLength, 0);
    // The second frame went with the buffer: nothing is left to find.
    s.replyState = kAwaiting;
    link.Timer0Timer();
    EXPECT_EQ(s.replyState, kAwaiting);
}

TEST_F(ReplyScanner, RowOneAndRowTwoComeFromOffsetsOneAndTwentyFour) {
    std::string frame = Frame("abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST");
    frame[23] = 'Z';  // the unexamined byte before row 2 is not part of it
    Arrive(frame);
    link.Timer0Timer();
    EXPECT_EQ(s.lcdLine1, "abcdefghijklmnopqrst");
    EXPECT_EQ(s.lcdLine2, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(ReplyScanner, ARowEndsAtAZeroByte) {
    std::string frame = Frame("12.5", std::string(20, ' '));
    frame[1 + 4] = '\0';
    Arrive(frame);
    link.Timer0Timer();
    EXPECT_EQ(s.lcdLine1, "12.5");
    EXPECT_EQ(s.lcdLine2, std::string(20, ' '));
}

TEST_F(ReplyScanner, RowBytesAreKeptUnconverted) {
    const std::string gbk = "\xB2\xE2\xC1\xBF\xD6\xB5";  // 测量值
    Arrive(Frame(gbk, "\xA1\xF6"));
    link.Timer0Timer();
    EXPECT_EQ(s.lcdLine1.substr(0, 6), gbk);
}

TEST_F(ReplyScanner, TheTwoHundredFiftyFifthByteEmptiesTheBuffer) {
    // 230 bytes of noise, then a frame: its 25th byte is the 255th stored,
    // which empties the buffer and cuts the frame. The next frame is taken.
    Arrive(std::string(230, 'x'));
    link.Timer0Timer();
    Arrive(Frame("LOST", "LOST"));
    link.Timer0Timer();
    EXPECT_EQ(s.rxLength, 24);
    EXPECT_EQ(s.replyState, kAwaiting);
    Arrive(Frame("TAKEN", "TAKEN"));
    link.Timer0Timer();
    EXPECT_EQ(s.lcdLine1.substr(0, 5), "TAKEN");
}

TEST_F(ReplyScanner, TheEmptyingFallsInsideOneRead) {
    Arrive(std::string(200, 'x'));
    link.Timer0Timer();
    EXPECT_EQ(s.rxLength, 200);
    Arrive(std::string(100, 'y'));  // the 55th of these is the 255th stored
    link.Timer0Timer();
    EXPECT_EQ(s.rxLength, 45);
}

TEST_F(ReplyScanner, NothingIsReadWhileReplied) {
    s.replyState = kReplied;
    s.quietLimit = 3;
    Arrive(Frame());
    link.Timer0Timer();
    link.Timer0Timer();
    EXPECT_EQ(device.rx.size(), 49u);
    EXPECT_EQ(s.replyState, kReplied);
    link.Timer0Timer();  // the third quiet tick
    EXPECT_EQ(s.replyState, kQuiet);
    EXPECT_EQ(device.rx.size(), 49u);
    link.Timer0Timer();  // read on the first tick after quiet; an unasked frame is taken
    EXPECT_TRUE(device.rx.empty());
    EXPECT_EQ(s.replyState, kReplied);
}

TEST_F(ReplyScanner, QuietLimitZeroGivesQuietOnTheFirstTick) {
    s.replyState = kReplied;
    s.quietLimit = 0;
    link.Timer0Timer();
    EXPECT_EQ(s.replyState, kQuiet);
}

TEST_F(ReplyScanner, AwaitingTicksResetTheQuietCount) {
    s.quietTicks = 7;
    link.Timer0Timer();
    EXPECT_EQ(s.quietTicks, 0);
}

struct CursorCase {
    const char* digits;
    uint32_t column;
};

class CursorDigits : public ReplyScanner, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorDigits, AreTakenAsSignedBytes) {
    Arrive(std::string("\x1A??") + GetParam().digits + "\r");
    link.Timer0Timer();
    EXPECT_EQ(s.cursorColumn, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorDigits,
                         ::testing::Values(CursorCase{"07", 7}, CursorCase{"19", 19},
                                           CursorCase{"20", 20}, CursorCase{"99", 99},
                                           CursorCase{"1&", 0},
                                           // 0x80 is -128 as a signed byte: (-128 - 48) * 10 + 0
                                           CursorCase{"\x80"
                                                      "0",
                                                      static_cast<uint32_t>(-1760)},
                                           CursorCase{"0\xFF", static_cast<uint32_t>(-49)}));

TEST_F(ReplyScanner, TheFirstOfTwoCursorFramesCountsAndIsFoundAgainUntilEmptied) {
    Arrive(FakeInstrument::CursorFrame(4) + FakeInstrument::CursorFrame(9));
    link.Timer0Timer();
    EXPECT_EQ(s.cursorColumn, 4u);
    s.cursorColumn = 20;
    link.Timer0Timer();
    EXPECT_EQ(s.cursorColumn, 4u);
    Arrive(Frame());
    link.Timer0Timer();
    EXPECT_EQ(s.rxLength, 0);
}

TEST_F(ReplyScanner, FramesAreIgnoredInTheWrongPhase) {
    // Outside the search an "UP" reply means nothing.
    Arrive(FakeInstrument::UpReply());
    link.Timer0Timer();
    EXPECT_EQ(s.linkPhase, kRunning);
    EXPECT_EQ(s.replyState, kAwaiting);

    // While searching, display and cursor frames are not looked for.
    s.linkPhase = kSearching;
    s.rxLength = 0;
    Arrive(FakeInstrument::CursorFrame(3) + Frame("SEARCH", "SEARCH"));
    link.Timer0Timer();
    EXPECT_EQ(s.cursorColumn, kNoCursor);
    EXPECT_EQ(s.lcdLine1, "");
    EXPECT_EQ(s.replyState, kAwaiting);
}

TEST_F(ReplyScanner, AnUpReplyIsRecognisedWhenItsTwentySecondByteIsIn) {
    s.linkPhase = kSearching;
    const std::string up = FakeInstrument::UpReply();
    Arrive("\r\r" + up.substr(0, 21));
    link.Timer0Timer();
    EXPECT_EQ(s.linkPhase, kSearching);
    Arrive(up.substr(21));
    link.Timer0Timer();
    EXPECT_EQ(s.linkPhase, kFound);
    EXPECT_EQ(s.replyState, kReplied);
    EXPECT_EQ(s.rxLength, 24);  // the buffer is kept
}

}  // namespace
