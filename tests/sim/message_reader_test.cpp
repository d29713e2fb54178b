/*
 * Feeds bytes to a MessageReader and checks which texts come out, which raw bytes each message
 * keeps and how an overlong text is dropped. A reader holds unfinished input between Feed calls,
 * so the result must not depend on how the bytes are cut up. CR and LF both frame a text, and a
 * run of them yields no empty message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/printable_bytes.h"
#include "sim/message_reader.h"

namespace {

using sim::Message;
using sim::MessageReader;

std::vector<std::string> Texts(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const Message& m : messages) texts.push_back(m.text);
    return texts;
}

struct FramingCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> texts;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name << ": \"" << vantiro::PrintableBytes(c.bytes) << "\" ->";
    for (const std::string& text : c.texts) *os << " \"" << text << '"';
}

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, YieldsTheTextsWhetherFedAtOnceOrByteByByte) {
    MessageReader whole;
    EXPECT_EQ(Texts(whole.Feed(GetParam().bytes)), GetParam().texts);

    // A reader of its own, so that nothing the first one still holds can mix in.
    MessageReader single;
    std::vector<std::string> texts;
    for (const char c : GetParam().bytes) {
        for (const Message& m : single.Feed(std::string(1, c))) {
            texts.push_back(m.text);
            // A message is complete at the byte that ends its text.
            EXPECT_TRUE(c == '\r' || c == '\n');
        }
    }
    EXPECT_EQ(texts, GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    PcMessages, Framing,
    ::testing::Values(
        FramingCase{"Probe", "\r\r\rDL\r", {"DL"}}, FramingCase{"Poll", "\r\nLCD\r", {"LCD"}},
        FramingCase{"LanguageEndsCrLf", "\r\nLANGUAGE1&MENU00&LCD\r\n", {"LANGUAGE1&MENU00&LCD"}},
        FramingCase{"BackToBack",
                    "\r\nLANGUAGE0&MENU00&LCD\r\n\r\nBEEP&M7&LCD\r",
                    {"LANGUAGE0&MENU00&LCD", "BEEP&M7&LCD"}},
        FramingCase{"LfOnly", "\nLCD\n", {"LCD"}}, FramingCase{"NoLeadingFraming", "DL\r", {"DL"}},
        FramingCase{"NotYetEnded", "\r\nBEEP&M7&LC", {}},
        FramingCase{"OnlyFraming", "\r\n\r\r\n", {}}),
    [](const auto& info) { return info.param.name; });

TEST(MessageReader, KeepsTheRawBytesOfEachMessageForTheLog) {
    MessageReader reader;
    const auto messages = reader.Feed("\r\nLANGUAGE1&MENU00&LCD\r\n\r\nLCD\r");
    ASSERT_EQ(messages.size(), 2u);
    // The first message ends at its CR, so the LF after that CR opens the raw bytes of the second.
    // Joined, the two give back the whole input.
    EXPECT_EQ(messages[0].raw, "\r\nLANGUAGE1&MENU00&LCD\r");
    EXPECT_EQ(messages[1].raw, "\n\r\nLCD\r");
}

TEST(MessageReader, DropsAnOverlongTextAndGoesOnWithTheNext) {
    MessageReader reader;
    const std::string noise(MessageReader::kMaxText + 10, 'A');
    EXPECT_TRUE(reader.Feed("\r\n" + noise).empty());
    EXPECT_EQ(Texts(reader.Feed("\r\r\nLCD\r")), std::vector<std::string>{"LCD"});
    // Counts the two framing bytes ahead of the noise, the noise itself and the CR that ends it.
    // Taking the count sets it back to zero.
    EXPECT_EQ(reader.TakeDropped(), 2 + noise.size() + 1);
    EXPECT_EQ(reader.TakeDropped(), 0u);
}

TEST(MessageReader, TakesATextOfExactlyTheLimit) {
    MessageReader reader;
    // The limit is inclusive: a text is dropped only when it is longer than kMaxText.
    const std::string longest(MessageReader::kMaxText, 'B');
    EXPECT_EQ(Texts(reader.Feed(longest + "\r")), std::vector<std::string>{longest});
}

}  // namespace
