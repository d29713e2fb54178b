/*
 * Drives an instrument with message texts, line rates and times, and checks the reply frames that
 * come back. A test builds the instrument, calls Handle, and where it checks the display cuts the
 * two rows out of the second frame. The instrument keeps its menu place, language and rate from
 * one Handle call to the next, so the order of messages matters. The last test walks the menu and
 * searches the answers for byte patterns that belong to other frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/printable_bytes.h"
#include "sim/display_row.h"
#include "sim/frames.h"
#include "sim/instrument.h"

namespace {

using sim::Instrument;
using sim::Language;
using sim::Reply;
using sim::TransmitterSettings;

// The function handed to the constructor returns 50.0 whatever its argument, so the rows a test
// expects do not shift with its time stamps.
Instrument At(uint32_t baud, Language language = Language::English) {
    TransmitterSettings settings;
    settings.baud = baud;
    settings.language = language;
    return Instrument(settings, [](double) { return 50.0; });
}

// The rows sit in the second frame, behind the cursor frame; row 1 fills bytes 1 to 20. at()
// throws when the reply is empty, so a missing answer fails the test instead of reading past the
// end.
std::string Row1(const Reply& reply) {
    return reply.frames.at(1).substr(1, 20);
}
// Row 1 ends at byte 20 and row 2 starts at byte 24; the three bytes between belong to neither.
std::string Row2(const Reply& reply) {
    return reply.frames.at(1).substr(24, 20);
}

// The values index kAnswers in PrintTo below, so a new one needs its text there at the same place.
enum class Answer { None, Up, Display };

struct MessageCase {
    const char* name;
    std::string text;
    uint32_t lineBaud;
    Answer answer;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    static const char* const kAnswers[] = {"no answer", "UP", "display"};
    *os << c.name << ": \"" << c.text << "\" at " << c.lineBaud << " -> "
        << kAnswers[static_cast<int>(c.answer)];
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, AreAnsweredOnlyAtTheInstrumentsRate) {
    Instrument instrument = At(9600);
    const Reply reply = instrument.Handle(GetParam().text, GetParam().lineBaud, 0.0);
    switch (GetParam().answer) {
        case Answer::None: EXPECT_TRUE(reply.frames.empty()); break;
        case Answer::Up: EXPECT_EQ(reply.frames, std::vector<std::string>{sim::UpReply()}); break;
        case Answer::Display:
            // Stops here when the count is wrong, since the next lines index both frames.
            ASSERT_EQ(reply.frames.size(), 2u);
            EXPECT_EQ(reply.frames[0], sim::CursorFrame(20));
            EXPECT_EQ(reply.frames[1].size(), 49u);
            break;
    }
}

// Apart from the DL probe, an answer needs an LCD token as well as the right rate: BEEP&M7 at 9600
// gets none, while FOO&LCD gets a display because the unknown token is passed over.
INSTANTIATE_TEST_SUITE_P(
    PcMessages, Messages,
    ::testing::Values(MessageCase{"Probe", "DL", 9600, Answer::Up},
                      MessageCase{"ProbeAtAnotherRate", "DL", 19200, Answer::None},
                      MessageCase{"ProbeAtASlowerRate", "DL", 4800, Answer::None},
                      MessageCase{"Greeting", "BEEP&LCD", 9600, Answer::Display},
                      MessageCase{"Poll", "LCD", 9600, Answer::Display},
                      MessageCase{"PollAtAnotherRate", "LCD", 14400, Answer::None},
                      MessageCase{"Key", "BEEP&M7&LCD", 9600, Answer::Display},
                      MessageCase{"LanguageButton", "LANGUAGE1&MENU00&LCD&BEEP", 9600,
                                  Answer::Display},
                      MessageCase{"WithoutLcdNoAnswer", "BEEP&M7", 9600, Answer::None},
                      MessageCase{"UnknownTokensStillAnswered", "FOO&LCD", 9600, Answer::Display}),
    [](const auto& info) { return info.param.name; });

TEST(Instrument, KeysSentAsCommandsDriveTheMenu) {
    Instrument instrument = At(9600);
    instrument.Handle("BEEP&M<&LCD", 9600, 0.0);
    instrument.Handle("BEEP&M?&LCD", 9600, 0.1);
    // M< brings up item 11, M? moves on to item 12 and M= opens it for setting. The cursor then
    // stands at 7: four blanks plus the three characters of the value.
    const Reply reply = instrument.Handle("BEEP&M=&LCD", 9600, 0.2);
    EXPECT_EQ(reply.frames[0], sim::CursorFrame(7));  // after "2.0"
    EXPECT_EQ(Row1(reply), "12 DAMPING      SET ");
    EXPECT_EQ(Row2(reply), "    2.0             ");
}

TEST(Instrument, AKeyWithoutLcdIsObeyedSilently) {
    Instrument instrument = At(9600);
    EXPECT_TRUE(instrument.Handle("BEEP&M<", 9600, 0.0).frames.empty());
    // The silent key must still have moved the menu, which only a later LCD poll can show.
    EXPECT_EQ(Row1(instrument.Handle("LCD", 9600, 0.1)), "11 UNIT             ");
}

TEST(Instrument, AMessageAtTheWrongRateIsNotObeyed) {
    Instrument instrument = At(9600);
    instrument.Handle("BEEP&M<&LCD", 19200, 0.0);
    // A key obeyed by mistake would show "11" here, as in the test above.
    EXPECT_EQ(Row1(instrument.Handle("LCD", 9600, 0.1)).substr(0, 2), "PV");
}

struct LanguageCase {
    const char* name;
    Language start;
    std::string text;
    // Only this much of row 1 is compared, so a case need not know what follows.
    std::string row1Start;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name << ": from " << (c.start == Language::Chinese ? "zh" : "en") << ", \"" << c.text
        << "\" -> row 1 starts \"" << vantiro::PrintableBytes(c.row1Start) << '"';
}

class LanguageCommands : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageCommands, SwitchTheRowsBeforeTheyAreSent) {
    Instrument instrument = At(9600, GetParam().start);
    instrument.Handle("BEEP&M<&LCD", 9600, 0.0);  // in the menu: MENU00 must leave it
    const Reply reply = instrument.Handle(GetParam().text, 9600, 0.1);
    EXPECT_EQ(Row1(reply).substr(0, GetParam().row1Start.size()), GetParam().row1Start);
}

// LANGUAGE7 names no known language: the rows stay Chinese, yet MENU00 in the same message is
// obeyed and leaves the menu.
INSTANTIATE_TEST_SUITE_P(
    Both, LanguageCommands,
    ::testing::Values(LanguageCase{"ToChinese", Language::English, "LANGUAGE1&MENU00&LCD",
                                   "\xD1\xB9\xC1\xA6"},
                      LanguageCase{"ToChineseButton", Language::English,
                                   "LANGUAGE1&MENU00&LCD&BEEP", "\xD1\xB9\xC1\xA6"},
                      LanguageCase{"ToEnglish", Language::Chinese, "LANGUAGE0&MENU00&LCD", "PV  "},
                      LanguageCase{"UnknownLanguageKept", Language::Chinese, "LANGUAGE7&MENU00&LCD",
                                   "\xD1\xB9\xC1\xA6"}),
    [](const auto& info) { return info.param.name; });

struct BaudCase {
    const char* name;
    uint32_t start;
    std::string text;
    uint32_t after;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.name << ": at " << c.start << ", \"" << c.text << "\" -> " << c.after;
}

class BaudCommands : public ::testing::TestWithParam<BaudCase> {};

// The command is sent at the old rate, and row 2 of its answer already names the new one: code 2
// sent at 19200 shows four blanks and "9600". After that the probe is answered at the new rate
// only.
TEST_P(BaudCommands, AnswerAtTheOldRateThenMoveToTheNew) {
    Instrument instrument = At(GetParam().start);
    const Reply reply = instrument.Handle(GetParam().text, GetParam().start, 0.0);
    ASSERT_EQ(reply.frames.size(), 2u);
    EXPECT_EQ(Row1(reply), "62 BAUD RATE        ");
    EXPECT_EQ(Row2(reply), sim::FitRow("    " + std::to_string(GetParam().after)));
    EXPECT_EQ(instrument.Baud(), GetParam().after);
    EXPECT_EQ(instrument.Handle("DL", GetParam().after, 0.1).frames.size(), 1u);
    // When the rate stays the same, start and after are equal, and silence at start would
    // contradict the check above.
    if (GetParam().after != GetParam().start) {
        EXPECT_TRUE(instrument.Handle("DL", GetParam().start, 0.2).frames.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, BaudCommands,
    ::testing::Values(BaudCase{"Set9600Button", 19200, "BAUDRATE2&MENU62&LCD", 9600},
                      BaudCase{"Set9600AlreadyThere", 9600, "BAUDRATE2&MENU62&LCD", 9600},
                      BaudCase{"Code0", 9600, "BAUDRATE0&MENU62&LCD", 2400},
                      BaudCase{"Code1", 9600, "BAUDRATE1&MENU62&LCD", 4800},
                      BaudCase{"Code3", 9600, "BAUDRATE3&MENU62&LCD", 19200},
                      BaudCase{"UnknownCodeKeepsTheRate", 4800, "BAUDRATE9&MENU62&LCD", 4800}),
    [](const auto& info) { return info.param.name; });

// The PC finds an "UP" reply by 'U' 'P' with CR LF 20 bytes on, and a cursor
// frame by SUB with CR 5 bytes on, anywhere in what it has read. No answer of
// the instrument may hold either pattern where no such frame begins, or a PC
// still searching would take a display frame for an "UP" reply. The tags put
// "UP" at every offset of the one text the user can spell freely.
TEST(Instrument, AnswersNeverMimicAnotherFrame) {
    const std::string keys = "<?>=123:;?<=>>>=?????????????";
    for (const Language language : {Language::English, Language::Chinese}) {
        for (const std::string tag : {"UPUPUPUP", "PUPUPUPU"}) {
            TransmitterSettings settings;
            settings.language = language;
            settings.tag = tag;
            Instrument instrument(settings, [](double) { return 50.0; });

            // One instrument takes all these texts in turn, so each key acts on the page the
            // earlier ones left.
            std::vector<std::string> texts = {"LCD", "BEEP&M>&LCD", "BEEP&M<&LCD"};
            for (int item = 0; item < 8; ++item) {  // every page and its edit
                texts.push_back("BEEP&M=&LCD");
                for (const char key : keys) texts.push_back(std::string("BEEP&M") + key + "&LCD");
                texts.push_back("BEEP&M<&LCD");
                texts.push_back("BEEP&M?&LCD");
            }
            texts.push_back("MENU31&LCD");
            texts.push_back("BEEP&M=&LCD");

            for (const std::string& text : texts) {
                const Reply reply = instrument.Handle(text, 9600, 0.0);
                ASSERT_EQ(reply.frames.size(), 2u) << text;
                // The frames are searched joined, because the PC reads a stream and a pattern
                // could begin in one frame and end in the next.
                const std::string bytes = reply.frames[0] + reply.frames[1];
                // The last byte looked at is p + 21. In the 55 bytes of an answer CR LF stands at
                // 27 and at 53, so "UP" would do harm at p = 7, the start of row 1, and at p = 33,
                // the fourth character of row 2.
                for (std::size_t p = 0; p + 22 <= bytes.size(); ++p) {
                    EXPECT_FALSE(bytes[p] == 'U' && bytes[p + 1] == 'P' && bytes[p + 20] == '\r' &&
                                 bytes[p + 21] == '\n')
                        << text << " at " << p;
                }
                // Starts at 1 because the answer's own cursor frame matches at 0.
                for (std::size_t p = 1; p + 6 <= bytes.size(); ++p) {
                    EXPECT_FALSE(bytes[p] == '\x1A' && bytes[p + 5] == '\r') << text << " at " << p;
                }
            }
        }
    }
}

}  // namespace
