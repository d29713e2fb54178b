/*
 * Drives a ReplyScanner tick by tick: bytes placed in the fake port are read by Timer0Timer,
 * gathered in a buffer and searched for frames. A display frame sets both rows, empties the buffer
 * and turns awaiting into replied; from then on ticks only count towards the quiet limit, and
 * reading resumes on the tick after quiet is reached. With true passed to the tick, the scanner
 * looks for an up reply instead and returns true when it has one. Tests that need the first tick
 * to read must therefore call MarkAwaiting before it.
 */
#include "link/reply_scanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "case_name.h"
#include "fake_instrument.h"
#include "fake_transport.h"

using namespace vantiro;

namespace {

// The scanner alone, as a running link's Timer0 drives it, with a reply
// awaited: a message has just gone out.
class ReplyScannerTest : public ::testing::Test {
protected:
    // A new scanner starts as replied, and its first tick would leave the port unread.
    void SetUp() override { scanner.MarkAwaiting(); }
    void Arrive(const std::string& bytes) { device.Receive(bytes); }
    // One Timer0 tick outside the search.
    void Scan() { EXPECT_FALSE(scanner.Timer0Timer(false)); }
    std::string Frame(const std::string& r1 = "ROW ONE", const std::string& r2 = "ROW TWO") {
        return FakeInstrument::DisplayFrame(r1, r2);
    }

    // Declared before the scanner because members are initialised in this order and the scanner is
    // built on the device.
    FakeTransport device;
    ReplyScanner scanner{device};
};

TEST_F(ReplyScannerTest, TakesADisplayFrameOnTheTickItsLastByteArrives) {
    const std::string frame = Frame();
    ASSERT_EQ(frame.size(), 49u);
    Arrive(frame.substr(0, 20));
    Scan();
    // 20 + 28 = 48 bytes are now in, one short of the frame, so this tick must keep them and go on
    // waiting.
    Arrive(frame.substr(20, 28));
    Scan();
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
    EXPECT_EQ(scanner.rxLength(), 48);
    Arrive(frame.substr(48));
    Scan();
    EXPECT_EQ(scanner.replyState(), ReplyState::replied);
    EXPECT_EQ(scanner.lcdLine1(), "ROW ONE             ");
    EXPECT_EQ(scanner.lcdLine2(), "ROW TWO             ");
    EXPECT_EQ(scanner.rxLength(), 0);
}

TEST_F(ReplyScannerTest, SkipsBytesBeforeAFrameAndDropsEverythingAfterIt) {
    Arrive("noise\x01\r\n" + Frame("FIRST", "A") + Frame("SECOND", "B") + "tail");
    Scan();
    EXPECT_EQ(scanner.lcdLine1().substr(0, 5), "FIRST");
    EXPECT_EQ(scanner.rxLength(), 0);
    // The second frame went with the buffer: nothing is left to find.
    scanner.MarkAwaiting();
    // Had the second frame stayed in the buffer or the port, this tick would find it and turn to
    // replied.
    Scan();
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
}

TEST_F(ReplyScannerTest, RowOneAndRowTwoComeFromOffsetsOneAndTwentyFour) {
    // Twenty different letters fill each row, at offsets 1 to 20 and 24 to 43, so a shift by one
    // byte would show.
    std::string frame = Frame("abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST");
    frame[23] = 'Z';  // the unexamined byte before row 2 is not part of it
    Arrive(frame);
    Scan();
    EXPECT_EQ(scanner.lcdLine1(), "abcdefghijklmnopqrst");
    EXPECT_EQ(scanner.lcdLine2(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(ReplyScannerTest, ARowEndsAtAZeroByte) {
    std::string frame = Frame("12.5", std::string(20, ' '));
    // Row 1 starts at offset 1 and "12.5" is four bytes long, so the zero replaces the first
    // padding blank; the blanks behind it must not appear in the row.
    frame[1 + 4] = '\0';
    Arrive(frame);
    Scan();
    EXPECT_EQ(scanner.lcdLine1(), "12.5");
    EXPECT_EQ(scanner.lcdLine2(), std::string(20, ' '));
}

TEST_F(ReplyScannerTest, RowBytesAreKeptUnconverted) {
    const std::string gbk = "\xB2\xE2\xC1\xBF\xD6\xB5";  // 测量值
    Arrive(Frame(gbk, "\xA1\xF6"));
    Scan();
    EXPECT_EQ(scanner.lcdLine1().substr(0, 6), gbk);
}

TEST_F(ReplyScannerTest, TheTwoHundredFiftyFifthByteEmptiesTheBuffer) {
    // 230 bytes of noise, then a frame: its 25th byte is the 255th stored,
    // which empties the buffer and cuts the frame. The next frame is taken.
    Arrive(std::string(230, 'x'));
    Scan();
    Arrive(Frame("LOST", "LOST"));
    Scan();
    // Of the 49 bytes, 25 went with the emptying and 24 remain. They are only the tail of a frame,
    // so they match nothing, and the next frame is found behind them.
    EXPECT_EQ(scanner.rxLength(), 24);
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
    Arrive(Frame("TAKEN", "TAKEN"));
    Scan();
    EXPECT_EQ(scanner.lcdLine1().substr(0, 5), "TAKEN");
}

TEST_F(ReplyScannerTest, TheEmptyingFallsInsideOneRead) {
    Arrive(std::string(200, 'x'));
    Scan();
    EXPECT_EQ(scanner.rxLength(), 200);
    Arrive(std::string(100, 'y'));  // the 55th of these is the 255th stored
    Scan();
    // 200 + 55 reaches 255 and empties the buffer; the other 45 bytes of the same read are stored
    // from its start.
    EXPECT_EQ(scanner.rxLength(), 45);
}

TEST_F(ReplyScannerTest, NothingIsReadWhileReplied) {
    scanner.SetQuietLimit(3);
    Arrive(Frame());
    Scan();  // the reply: the quiet count starts
    ASSERT_EQ(scanner.replyState(), ReplyState::replied);
    Arrive(Frame());
    Scan();
    Scan();
    // The second frame still waits whole in the port: replied ticks count but do not read.
    EXPECT_EQ(device.rx.size(), 49u);
    EXPECT_EQ(scanner.replyState(), ReplyState::replied);
    Scan();  // the third quiet tick
    EXPECT_EQ(scanner.replyState(), ReplyState::quiet);
    EXPECT_EQ(device.rx.size(), 49u);
    Scan();  // read on the first tick after quiet; an unasked frame is taken
    EXPECT_TRUE(device.rx.empty());
    EXPECT_EQ(scanner.replyState(), ReplyState::replied);
}

// A drive that runs the ticks late must know which one reads: the ones
// before it only count the quiet, whatever waits in the port.
TEST_F(ReplyScannerTest, TicksUntilReadNamesTheFirstTickThatReads) {
    for (int32_t quietLimit = 0; quietLimit <= 8; ++quietLimit) {
        for (int32_t quietSoFar = 0; quietSoFar <= quietLimit; ++quietSoFar) {
            SCOPED_TRACE("quiet limit " + std::to_string(quietLimit) + ", " +
                         std::to_string(quietSoFar) + " quiet ticks counted");
            // Hides the fixture's scanner, which is already awaiting; each pair of values needs a
            // fresh one that starts as replied.
            ReplyScanner scanner(device);  // replied, as after a reply
            scanner.SetQuietLimit(quietLimit);
            // Stops one tick short of the limit so that the scanner is still replied: with limit 3
            // and quietSoFar 3 only two ticks run. The next tick then turns quiet and the one
            // after it reads, so TicksUntilRead gives 2.
            for (int32_t tick = 0; tick < quietSoFar && tick + 1 < quietLimit; ++tick)
                EXPECT_FALSE(scanner.Timer0Timer(false));
            const int32_t first = scanner.TicksUntilRead();
            // The device is shared by all rounds, and the size check below counts on exactly one
            // waiting byte.
            device.rx.clear();
            Arrive("x");
            for (int32_t tick = 1; tick < first; ++tick) {
                EXPECT_FALSE(scanner.Timer0Timer(false));
                EXPECT_EQ(device.rx.size(), 1u) << "read at tick " << tick << " of " << first;
            }
            EXPECT_FALSE(scanner.Timer0Timer(false));
            EXPECT_TRUE(device.rx.empty()) << "not read at tick " << first;
            EXPECT_EQ(scanner.TicksUntilRead(), 1) << "the line is read at every tick now";
        }
    }
}

TEST_F(ReplyScannerTest, QuietLimitZeroGivesQuietOnTheFirstTick) {
    ReplyScanner atStart(device);  // replied, quietLimit 0: as the program starts
    EXPECT_FALSE(atStart.Timer0Timer(false));
    EXPECT_EQ(atStart.replyState(), ReplyState::quiet);
}

TEST_F(ReplyScannerTest, AwaitingTicksResetTheQuietCount) {
    ReplyScanner atStart(device);
    atStart.SetQuietLimit(8);
    // Seven is one below the limit, so the count is as high as it gets while the state is still
    // replied.
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(atStart.Timer0Timer(false));
    ASSERT_EQ(atStart.quietTicks(), 7);
    ASSERT_EQ(atStart.replyState(), ReplyState::replied);
    atStart.MarkAwaiting();
    EXPECT_FALSE(atStart.Timer0Timer(false));
    EXPECT_EQ(atStart.quietTicks(), 0);
}

// The column is unsigned, so a negative result of the digit arithmetic is expected in its wrapped
// form.
struct CursorCase {
    const char* name;
    const char* digits;
    uint32_t column;
};

// Cast back to signed so that a failure reads -49 and not 4294967247.
void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name << ": column " << static_cast<int32_t>(c.column);
}

class CursorDigits : public ReplyScannerTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorDigits, AreTakenAsSignedBytes) {
    Arrive(std::string("\x1A??") + GetParam().digits + "\r");
    Scan();
    EXPECT_EQ(scanner.cursorColumn(), GetParam().column);
}

// Neither digits nor range are checked: the column is (tens - 48) * 10 + (units - 48). In "1&" the
// '&' is 38, giving 10 - 10 = 0; 0xFF is -1 as a signed byte, giving 0 - 49 = -49. The "\x80"
// literal is split from "0" because a hex escape would swallow the digit.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorDigits,
    ::testing::Values(CursorCase{"Seven", "07", 7}, CursorCase{"LastColumn", "19", 19},
                      CursorCase{"PastTheRow", "20", 20}, CursorCase{"NinetyNine", "99", 99},
                      CursorCase{"NonDigitUnits", "1&", 0},
                      // 0x80 is -128 as a signed byte: (-128 - 48) * 10 + 0
                      CursorCase{"HighTensByte",
                                 "\x80"
                                 "0",
                                 static_cast<uint32_t>(-1760)},
                      CursorCase{"HighUnitsByte", "0\xFF", static_cast<uint32_t>(-49)}),
    CaseName());

TEST_F(ReplyScannerTest, TheFirstOfTwoCursorFramesCountsAndIsFoundAgainUntilEmptied) {
    Arrive(FakeInstrument::CursorFrame(4) + FakeInstrument::CursorFrame(9));
    Scan();
    EXPECT_EQ(scanner.cursorColumn(), 4u);
    // A cursor frame stays in the buffer after it is taken, so the next scan finds column 4 again
    // and never gets to 9. Only the display frame that follows clears both.
    scanner.ForgetCursor();
    Scan();
    EXPECT_EQ(scanner.cursorColumn(), 4u);
    Arrive(Frame());
    Scan();
    EXPECT_EQ(scanner.rxLength(), 0);
}

TEST_F(ReplyScannerTest, AnUpReplyMeansNothingOutsideTheSearch) {
    Arrive(FakeInstrument::UpReply());
    Scan();
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
}

TEST_F(ReplyScannerTest, DisplayAndCursorFramesAreNotLookedForWhileSearching) {
    Arrive(FakeInstrument::CursorFrame(3) + Frame("SEARCH", "SEARCH"));
    // Outside the search these same bytes would set the cursor and the rows; here they must leave
    // the scanner untouched.
    EXPECT_FALSE(scanner.Timer0Timer(true));
    EXPECT_EQ(scanner.cursorColumn(), kNoCursor);
    EXPECT_EQ(scanner.lcdLine1(), "");
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
}

TEST_F(ReplyScannerTest, AnUpReplyIsRecognisedWhenItsTwentySecondByteIsIn) {
    const std::string up = FakeInstrument::UpReply();
    // Two stray bytes and 21 of the reply make 23, which is not enough. The last byte brings the
    // buffer to 24, and unlike a display frame the up reply does not empty it.
    Arrive("\r\r" + up.substr(0, 21));
    EXPECT_FALSE(scanner.Timer0Timer(true));
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
    Arrive(up.substr(21));
    EXPECT_TRUE(scanner.Timer0Timer(true));
    EXPECT_EQ(scanner.replyState(), ReplyState::replied);
    EXPECT_EQ(scanner.rxLength(), 24);  // the buffer is kept
}

}  // namespace
