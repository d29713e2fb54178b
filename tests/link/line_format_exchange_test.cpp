/*
 * Drives a LineFormatExchange by hand, with no connection behind it. Ask takes a line format and
 * returns the RFC 2217 commands for it; Answered then takes the server's values one at a time and
 * returns a note where a value differs from the one asked for. Settled, Unanswered and Report tell
 * how far the exchange has come. The table covers a single asking with different sets of answers,
 * and the tests after it cover the request bytes, overlapping askings and answers to nothing
 * asked.
 */
#include "link/line_format_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "case_name.h"

using namespace vantiro;
using namespace vantiro::telnet;

namespace {

// One answer as the server would give it. Baud rate and data size are plain numbers, parity and
// stop size are the protocol's codes.
struct Reply {
    LineParameter parameter;
    uint32_t value;
};

struct ExchangeCase {
    const char* name;
    ServerLineFormat asked;
    std::vector<Reply> replies;
    std::vector<std::string> notes;  // one per reply, empty where none
    // True once all four parameters are answered, even with other values than those asked for, as
    // in OtherValues.
    bool settled;
    // The names keep the order baud rate, data bits, parity, stop bits, and the string is empty
    // when nothing is open.
    std::string unanswered;
    std::string report;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ExchangeTables : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTables, AnswersAndWhatIsLeft) {
    const ExchangeCase& c = GetParam();
    LineFormatExchange exchange;
    // The returned request bytes are not looked at here; AsksForFormatAndLineControl compares
    // them.
    exchange.Ask(c.asked);
    std::vector<std::string> notes;
    // The answers go in one after another, in the table's order, because what Answered returns
    // depends on those before it: in AnsweredTwice the 1200 after 2400 gives no note and leaves
    // the report at 2400 baud.
    for (const Reply& reply : c.replies)
        notes.push_back(exchange.Answered(reply.parameter, reply.value));
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(exchange.Settled(), c.settled);
    EXPECT_EQ(exchange.Unanswered(), c.unanswered);
    EXPECT_EQ(exchange.Report(), c.report);
}

constexpr ServerLineFormat k2400{2400, 8, kParityNone, kStopTwo};
// Differs from k2400 in baud rate, data size and parity, so a test that asks for both can tell
// which asking an answer was compared with.
constexpr ServerLineFormat k9600Odd7{9600, 7, kParityOdd, kStopTwo};

INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeTables,
    ::testing::Values(
        ExchangeCase{"AllAsAsked",
                     k2400,
                     {{LineParameter::baudRate, 2400},
                      {LineParameter::dataSize, 8},
                      {LineParameter::parity, kParityNone},
                      {LineParameter::stopSize, kStopTwo}},
                     {"", "", "", ""},
                     true,
                     "",
                     "the server set 2400 baud, 8 data bits, no parity, 2 stop bits"},
        ExchangeCase{"OtherValues",
                     k9600Odd7,
                     {{LineParameter::baudRate, 9600},
                      {LineParameter::dataSize, 8},
                      {LineParameter::parity, kParityNone},
                      {LineParameter::stopSize, kStopOne}},
                     {"", "the server runs 8 data bits when asked for 7 data bits",
                      "the server runs no parity when asked for odd parity",
                      "the server runs 1 stop bit when asked for 2 stop bits"},
                     true,
                     "",
                     "the server set 9600 baud, 8 data bits (asked for 7 data bits), no parity "
                     "(asked for odd parity), 1 stop bit (asked for 2 stop bits)"},
        ExchangeCase{"SomeIgnored",
                     k2400,
                     {{LineParameter::baudRate, 2400}, {LineParameter::dataSize, 8}},
                     {"", ""},
                     false,
                     "parity, stop bits",
                     "the server set 2400 baud, 8 data bits; no answer for the parity, stop bits"},
        ExchangeCase{"NoneAnswered",
                     k2400,
                     {},
                     {},
                     false,
                     "baud rate, data bits, parity, stop bits",
                     "no answer from the server for the baud rate, data bits, parity, stop bits"},
        // A second answer to one asking changes nothing.
        ExchangeCase{"AnsweredTwice",
                     k2400,
                     {{LineParameter::baudRate, 2400}, {LineParameter::baudRate, 1200}},
                     {"", ""},
                     false,
                     "data bits, parity, stop bits",
                     "the server set 2400 baud; no answer for the data bits, parity, stop bits"}),
    CaseName());

// The bytes are compared as one string, so the order counts too: the four format commands first,
// then flow control, DTR and RTS. The three control commands need no answer for the exchange to
// settle, since AllAsAsked settles on the four format answers alone.
TEST(LineFormatExchange, AsksForFormatAndLineControl) {
    LineFormatExchange exchange;
    EXPECT_EQ(exchange.Ask(k9600Odd7),
              Rfc2217Codec::SetBaudRate(9600) + Rfc2217Codec::SetDataSize(7) +
                  Rfc2217Codec::SetParity(kParityOdd) + Rfc2217Codec::SetStopSize(kStopTwo) +
                  Rfc2217Codec::SetControl(kNoFlowControl) + Rfc2217Codec::SetControl(kDtrOn) +
                  Rfc2217Codec::SetControl(kRtsOn));
    EXPECT_FALSE(exchange.Settled());
}

// A search step asks again before the server has answered the step before:
// the first answers are the earlier step's, and only the last are compared.
TEST(LineFormatExchange, AnswersToEarlierAskingsPassedOver) {
    LineFormatExchange exchange;
    exchange.Ask(k2400);
    exchange.Ask(k9600Odd7);
    // Each parameter now has two answers due. This 2400 belongs to the first asking, so it gives
    // no note although the latest asking wants 9600.
    EXPECT_EQ(exchange.Answered(LineParameter::baudRate, 2400), "");
    // Answers are matched to askings per parameter: this is the second answer in all but the first
    // for parity, so it is passed over as well.
    EXPECT_EQ(exchange.Answered(LineParameter::parity, kParityNone), "");
    EXPECT_FALSE(exchange.Settled());
    EXPECT_EQ(exchange.Report(),
              "no answer from the server for the baud rate, data bits, parity, stop bits");
    EXPECT_EQ(exchange.Answered(LineParameter::baudRate, 9600), "");
    // The same value as before, but now it is the second parity answer and is held against the odd
    // parity of the second asking.
    EXPECT_EQ(exchange.Answered(LineParameter::parity, kParityNone),
              "the server runs no parity when asked for odd parity");
    EXPECT_EQ(exchange.Unanswered(), "data bits, stop bits");
    EXPECT_EQ(exchange.Report(),
              "the server set 9600 baud, no parity (asked for odd parity); no answer for the "
              "data bits, stop bits");
}

// Before any Ask nothing is open, so the exchange counts as settled, and a stray answer leaves
// both the note and the report empty.
TEST(LineFormatExchange, UnaskedAnswersAreNoNews) {
    LineFormatExchange exchange;
    EXPECT_TRUE(exchange.Settled());
    EXPECT_EQ(exchange.Answered(LineParameter::baudRate, 300), "");
    EXPECT_EQ(exchange.Report(), "");
}

}  // namespace
