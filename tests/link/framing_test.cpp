/*
 * Pins the exact bytes of the link's outgoing messages, then checks how the link hands them to its
 * port. A table compares the message builders' results with literals, and two plain tests check
 * lengths and the sixteen key commands. The last tests send through the fixture's link into the
 * in-memory port and look at its writes, its transmit queue and the scanner's reply state.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"
#include "link/framing.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

struct MessageCase {
    const char* name;
    std::string message;
    std::string bytes;
};

// The bytes as they go on the wire, in hex.
void PrintTo(const MessageCase& c, std::ostream* os) {
    constexpr char kHex[] = "0123456789ABCDEF";
    *os << c.name << ":";
    // The loop variable is unsigned so that a byte above 0x7F cannot give a negative index. 0x0D
    // prints as kHex[0] and kHex[13], "0D".
    for (unsigned char byte : c.message) *os << ' ' << kHex[byte >> 4] << kHex[byte & 15];
}

class MessageBytes : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageBytes, AreExact) {
    EXPECT_EQ(GetParam().message, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MessageBytes,
    ::testing::Values(
        MessageCase{"SearchProbe", SearchProbe(), std::string("\x0D\x0D\x0D\x44\x4C\x0D")},
        MessageCase{"Greeting", GreetingMessage(), "\r\nBEEP&LCD\r"},
        MessageCase{"LanguageChinese", LanguageMessage(Language::chinese),
                    "\r\nLANGUAGE1&MENU00&LCD\r\n"},
        MessageCase{"LanguageEnglish", LanguageMessage(Language::english),
                    "\r\nLANGUAGE0&MENU00&LCD\r\n"},
        MessageCase{"Poll", PollMessage(), std::string("\x0D\x0A\x4C\x43\x44\x0D")},
        MessageCase{"ChineseButton", QueuedMessage(std::string(Command::SwitchToChinese)),
                    "\r\nLANGUAGE1&MENU00&LCD&BEEP\r"},
        MessageCase{"EnglishButton", QueuedMessage(std::string(Command::SwitchToEnglish)),
                    "\r\nLANGUAGE0&MENU00&LCD&BEEP\r"},
        MessageCase{"Set9600Button", QueuedMessage(std::string(Command::Set9600)),
                    "\r\nBAUDRATE2&MENU62&LCD\r"},
        MessageCase{"EntKey", QueuedMessage(KeyCommand('=')), "\r\nBEEP&M=&LCD\r"}),
    CaseName());

// A queued command gains three bytes, CR LF in front and CR behind: "BEEP&M=&LCD" has 11
// characters and goes out as 14.
TEST(MessageBytes, LengthsOnTheWire) {
    EXPECT_EQ(SearchProbe().size(), 6u);
    EXPECT_EQ(GreetingMessage().size(), 11u);
    EXPECT_EQ(LanguageMessage(Language::chinese).size(), 24u);
    EXPECT_EQ(PollMessage().size(), 6u);
    EXPECT_EQ(QueuedMessage(std::string(Command::SwitchToChinese)).size(), 28u);
    EXPECT_EQ(QueuedMessage(KeyCommand('=')).size(), 14u);
}

TEST(MessageBytes, KeyTextsCoverTheSixteenCodes) {
    const char* expected[] = {"BEEP&M0&LCD", "BEEP&M1&LCD", "BEEP&M2&LCD", "BEEP&M3&LCD",
                              "BEEP&M4&LCD", "BEEP&M5&LCD", "BEEP&M6&LCD", "BEEP&M7&LCD",
                              "BEEP&M8&LCD", "BEEP&M9&LCD", "BEEP&M:&LCD", "BEEP&M;&LCD",
                              "BEEP&M<&LCD", "BEEP&M=&LCD", "BEEP&M>&LCD", "BEEP&M?&LCD"};
    // The codes are the ASCII characters '0' to '?', so code - 0x30 is the index: '=' is 0x3D and
    // picks entry 13.
    for (int code = 0x30; code <= 0x3F; ++code)
        EXPECT_EQ(KeyCommand(static_cast<char>(code)), expected[code - 0x30]);
}

using SendToDeviceTest = LinkFixture;

// Start is not called, so the port stays closed: the state changes at once while the six bytes
// remain in tx and no write is recorded.
TEST_F(SendToDeviceTest, MarksAwaitingEvenOnAClosedPort) {
    ASSERT_FALSE(device.Active());
    ASSERT_NE(scanner.replyState(), ReplyState::awaiting);
    link.SendToDevice(PollMessage());
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(device.tx.size(), 6u);  // waits in the transmit queue
}

TEST_F(SendToDeviceTest, WritesTheMessageInOnePiece) {
    Start();
    link.SendToDevice(GreetingMessage());
    ASSERT_EQ(device.writes.size(), 1u);
    EXPECT_EQ(device.writes[0], GreetingMessage());
    // The greeting has already set the state to awaiting, and an empty message must leave it so.
    link.SendToDevice("");
    EXPECT_EQ(scanner.replyState(), ReplyState::awaiting);
}

// No timer runs between the two calls, so the first command cannot have left. The pending text is
// the bare command, without the CR and LF that QueuedMessage puts around it.
TEST_F(SendToDeviceTest, ALaterQueuedCommandReplacesOneNotYetSent) {
    link.QueueCommand(KeyCommand('='));
    link.QueueCommand(KeyCommand('<'));
    EXPECT_TRUE(link.CommandPending());
    EXPECT_EQ(link.PendingCommand(), "BEEP&M<&LCD");
}

}  // namespace
