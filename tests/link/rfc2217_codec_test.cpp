/*
 * Checks the RFC 2217 codec in both directions: what it makes of a telnet server's byte stream,
 * and the bytes it builds for the server. The stream cases are table rows, and one parameterized
 * test runs each row through Feed, which gives every way of cutting the stream its own new codec.
 * The data, reply and events gathered from all the pieces must equal the row, whatever the cut.
 * Small helpers build the negotiation and subnegotiation bytes for the tables. Outgoing commands
 * have a simpler table that compares whole strings, and two plain tests cover the opening offers
 * and the doubling of 0xff.
 */
#include "link/rfc2217_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

using namespace vantiro;
using namespace vantiro::telnet;

namespace {

// Bytes are appended one at a time, so zeros survive: Bytes({0, 0, 0x09, 0x60}) has four
// characters, where a C string literal passed as const char* would end at the first zero.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) out += static_cast<char>(b);
    return out;
}

std::string Ask(int verb, int option) {
    return Bytes({kIac, verb, option});
}

// The value goes in as given, without doubling 0xff, so a case that needs an escaped 0xff has to
// list it twice. The server's answer codes lie 100 above the client's commands: 101 answers
// command 1, the baud rate.
std::string Answer(int command, const std::string& value) {
    return Bytes({kIac, kSb, kComPortOption, command}) + value + Bytes({kIac, kSe});
}

ComPortEvent Answered(LineParameter parameter, uint32_t value) {
    return {ComPortEvent::Kind::answered, parameter, value};
}

const ComPortEvent kAgreed{ComPortEvent::Kind::agreed};
const ComPortEvent kRefused{ComPortEvent::Kind::refused};

struct StreamCase {
    const char* name;
    std::string server;  // what the server sends after the client's offers
    // What is left for the terminal side once telnet commands are removed and each doubled 0xff is
    // reduced to one.
    std::string data;
    // Holds only what the codec answers to the stream; Feed discards the opening offers, so they
    // don't belong here.
    std::string reply;
    std::vector<ComPortEvent> events;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StreamCase.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case is fed whole, byte by byte and in two halves at every cut, so
// that nothing depends on where the network splits the stream.
class StreamTables : public ::testing::TestWithParam<StreamCase> {
protected:
    // A firstCut of 0 means no separate first piece. Otherwise it must not exceed the stream's
    // length, or substr throws; pieceSize must be above 0, or the loop never ends.
    static CodecOutput Feed(const std::string& server, size_t pieceSize, size_t firstCut) {
        Rfc2217Codec codec;
        // The tables count the server's DO or WILL for an offered option as the answer to these
        // offers, and so expect no reply to it.
        codec.Offers();
        // One output serves all the calls, so Take has to append to it rather than start it
        // afresh.
        CodecOutput out;
        size_t at = 0;
        if (firstCut > 0) {
            codec.Take(std::string_view(server).substr(0, firstCut), out);
            at = firstCut;
        }
        // The last piece may be shorter than pieceSize, as substr stops at the end of the view.
        for (; at < server.size(); at += pieceSize)
            codec.Take(std::string_view(server).substr(at, pieceSize), out);
        return out;
    }
};

TEST_P(StreamTables, HoweverTheStreamIsCut) {
    const StreamCase& c = GetParam();
    // The first pair feeds the stream whole, the second byte by byte.
    std::vector<std::pair<size_t, size_t>> cuts = {{c.server.size() + 1, 0}, {1, 0}};
    // A piece size of the full length makes the second piece take all the rest: a stream of 3
    // bytes adds the cuts 1+2 and 2+1.
    for (size_t cut = 1; cut < c.server.size(); ++cut) cuts.emplace_back(c.server.size(), cut);
    for (const auto& [pieceSize, firstCut] : cuts) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize) + ", first cut at " +
                     std::to_string(firstCut));
        const CodecOutput out = Feed(c.server, pieceSize, firstCut);
        EXPECT_EQ(out.data, c.data);
        EXPECT_EQ(out.reply, c.reply);
        EXPECT_EQ(out.events, c.events);
    }
}

// An even count, so as data it is 500 escaped pairs and yields 500 bytes. Inside a subnegotiation
// the same run never forms an end marker, so nothing comes out.
const std::string kFfRun(1000, '\xff');

// A reply is due only when a request changes something, which keeps the two sides from answering
// each other forever. A DONT for the com port before any agreement just refuses the offer and gets
// no reply; after a DO it withdraws the option and gets one WONT, and a repeat adds neither reply
// nor event.
INSTANTIATE_TEST_SUITE_P(
    Negotiation, StreamTables,
    ::testing::Values(
        // What a device server in front of a pseudo-terminal opens with.
        StreamCase{"DeviceServerGreeting",
                   Ask(kWill, kSuppressGoAhead) + Ask(kDo, kSuppressGoAhead) + Ask(kWill, kEcho) +
                       Ask(kDont, kEcho) + Ask(kDo, kBinary) + Ask(kWill, kBinary) +
                       Ask(kDo, kComPortOption),
                   "",
                   Ask(kDo, kSuppressGoAhead) + Ask(kWill, kSuppressGoAhead) + Ask(kDont, kEcho),
                   {kAgreed}},
        StreamCase{"EachRequestAnsweredOnce",
                   Ask(kWill, kSuppressGoAhead) + Ask(kWill, kSuppressGoAhead) + Ask(kWill, kEcho) +
                       Ask(kWill, kEcho) + Ask(kDo, 24) + Ask(kDo, 24) + Ask(kDo, kComPortOption) +
                       Ask(kDo, kComPortOption) + Ask(kWill, kBinary) + Ask(kWill, kBinary),
                   "",
                   Ask(kDo, kSuppressGoAhead) + Ask(kDont, kEcho) + Ask(kWont, 24),
                   {kAgreed}},
        StreamCase{"ComPortRefused", Ask(kDont, kComPortOption), "", "", {kRefused}},
        StreamCase{
            "ComPortWithdrawn",
            Ask(kDo, kComPortOption) + Ask(kDont, kComPortOption) + Ask(kDont, kComPortOption),
            "",
            Ask(kWont, kComPortOption),
            {kAgreed, kRefused}},
        StreamCase{"BinaryRefusedAsked", Ask(kWont, kBinary) + Ask(kDont, kBinary), "", "", {}},
        StreamCase{"BinaryDroppedLater",
                   Ask(kWill, kBinary) + Ask(kWont, kBinary) + Ask(kWont, kBinary),
                   "",
                   Ask(kDont, kBinary),
                   {}}),
    CaseName());

// A command inside an unfinished subnegotiation ends it and still takes effect: the half-received
// rate gives no event, the WILL is answered and "b" is data again. The literal after \xff is split
// because "\xffb" would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Data, StreamTables,
    ::testing::Values(StreamCase{"Plain", "UP\r\n", "UP\r\n", "", {}},
                      StreamCase{"DoubledFf",
                                 "a" + Bytes({kIac, kIac}) + "b",
                                 "a\xff"
                                 "b",
                                 "",
                                 {}},
                      StreamCase{"LongFfRun", kFfRun, std::string(500, '\xff'), "", {}},
                      StreamCase{"CommandsCarryNoData",
                                 "a" + Bytes({kIac, 241, kIac, 249, kIac, kSe, kIac, 244}) + "b",
                                 "ab",
                                 "",
                                 {}},
                      StreamCase{"OptionBetweenData",
                                 "a" + Ask(kWill, kSuppressGoAhead) + "b",
                                 "ab",
                                 Ask(kDo, kSuppressGoAhead),
                                 {}},
                      StreamCase{"SignatureIsNoData",
                                 "a" + Answer(100, "Device server 1.0") + "b" + Answer(107, "\x30"),
                                 "ab",
                                 "",
                                 {}},
                      StreamCase{"SubnegotiationWithoutEnd",
                                 "a" + Bytes({kIac, kSb, kComPortOption}) + kFfRun,
                                 "a",
                                 "",
                                 {}},
                      StreamCase{"SubnegotiationCutByCommand",
                                 "a" + Bytes({kIac, kSb, kComPortOption, 101, 0, 0}) +
                                     Ask(kWill, kSuppressGoAhead) + "b",
                                 "ab",
                                 Ask(kDo, kSuppressGoAhead),
                                 {}}),
    CaseName());

// A rate is four bytes, highest first: 0x09 0x60 at the end is 9 * 256 + 96 = 2400. Doubled bytes
// are reduced before the length is checked, so 0, 0, 0xff, 0xff, 0 counts as four. An overlong
// answer is passed over up to its end, and the data and answers after it are still read.
INSTANTIATE_TEST_SUITE_P(
    Answers, StreamTables,
    ::testing::Values(
        StreamCase{"Rate",
                   Answer(101, Bytes({0, 0, 0x09, 0x60})),
                   "",
                   "",
                   {Answered(LineParameter::baudRate, 2400)}},
        StreamCase{"RateWithDoubledFf",
                   Answer(101, Bytes({0, 0, kIac, kIac, 0})),
                   "",
                   "",
                   {Answered(LineParameter::baudRate, 0xff00)}},
        StreamCase{"Format",
                   Answer(102, "\x07") + Answer(103, "\x03") + Answer(104, "\x02"),
                   "",
                   "",
                   {Answered(LineParameter::dataSize, 7), Answered(LineParameter::parity, 3),
                    Answered(LineParameter::stopSize, 2)}},
        StreamCase{
            "ControlAndPurgeAreNoSettings", Answer(105, "\x01") + Answer(112, "\x01"), "", "", {}},
        StreamCase{
            "WrongLengthsIgnored",
            Answer(101, Bytes({0, 0x09, 0x60})) + Answer(102, Bytes({7, 7})) + Answer(103, ""),
            "",
            "",
            {}},
        StreamCase{"OverlongSkipped",
                   Answer(101, std::string(40, '\x01')) + "x" + Answer(104, "\x01"),
                   "x",
                   "",
                   {Answered(LineParameter::stopSize, 1)}}),
    CaseName());

TEST(Rfc2217Codec, OffersComPortAndBinary) {
    Rfc2217Codec codec;
    // Binary is negotiated separately for each direction, hence both a WILL and a DO for it.
    EXPECT_EQ(codec.Offers(), Ask(kWill, kComPortOption) + Ask(kWill, kBinary) + Ask(kDo, kBinary));
    EXPECT_FALSE(codec.ComPortAgreed());
    CodecOutput out;
    codec.Take(Ask(kDo, kComPortOption), out);
    EXPECT_TRUE(codec.ComPortAgreed());
}

TEST(Rfc2217Codec, DoublesEveryFfItSends) {
    // The "x" already there shows that Escape appends to its output instead of replacing it.
    std::string out = "x";
    Rfc2217Codec::Escape(Bytes({1, kIac, kIac, 2, kIac}), out);
    EXPECT_EQ(out, "x" + Bytes({1, kIac, kIac, kIac, kIac, 2, kIac, kIac}));
}

struct CommandCase {
    const char* name;
    // Filled by the codec's static functions as the table is built, so no codec object or
    // negotiation is involved.
    std::string made;
    std::string bytes;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandTables : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTables, Bytes) {
    EXPECT_EQ(GetParam().made, GetParam().bytes);
}

// The expected bytes use plain numbers for the option and the commands, so a wrong constant would
// show up here. In RateWithFf the first two of the three kIac are the doubled last byte of the
// rate, and the third opens the end marker.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTables,
    ::testing::Values(CommandCase{"Rate2400", Rfc2217Codec::SetBaudRate(2400),
                                  Bytes({kIac, kSb, 44, 1, 0, 0, 0x09, 0x60, kIac, kSe})},
                      CommandCase{"Rate115200", Rfc2217Codec::SetBaudRate(115200),
                                  Bytes({kIac, kSb, 44, 1, 0, 0x01, 0xc2, 0x00, kIac, kSe})},
                      CommandCase{"RateWithFf", Rfc2217Codec::SetBaudRate(0xff),
                                  Bytes({kIac, kSb, 44, 1, 0, 0, 0, kIac, kIac, kIac, kSe})},
                      CommandCase{"DataSize7", Rfc2217Codec::SetDataSize(7),
                                  Bytes({kIac, kSb, 44, 2, 7, kIac, kSe})},
                      CommandCase{"ParityEven", Rfc2217Codec::SetParity(kParityEven),
                                  Bytes({kIac, kSb, 44, 3, 3, kIac, kSe})},
                      CommandCase{"StopTwo", Rfc2217Codec::SetStopSize(kStopTwo),
                                  Bytes({kIac, kSb, 44, 4, 2, kIac, kSe})},
                      CommandCase{"DtrOn", Rfc2217Codec::SetControl(kDtrOn),
                                  Bytes({kIac, kSb, 44, 5, 8, kIac, kSe})},
                      CommandCase{"PurgeReceive", Rfc2217Codec::PurgeData(kPurgeServerReceive),
                                  Bytes({kIac, kSb, 44, 12, 1, kIac, kSe})}),
    CaseName());

}  // namespace
