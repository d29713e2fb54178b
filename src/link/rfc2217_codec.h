#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {
// The Telnet codes a client of a serial device server speaks (RFC 854, 855
// and 2217).
namespace telnet {
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kIac = 255;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPortOption = 44;

// COM-PORT-OPTION commands from the client; the server answers each with
// the same code plus kServerAnswer.
inline constexpr uint8_t kSetBaudRate = 1;
inline constexpr uint8_t kSetDataSize = 2;
inline constexpr uint8_t kSetParity = 3;
inline constexpr uint8_t kSetStopSize = 4;
inline constexpr uint8_t kSetControl = 5;
inline constexpr uint8_t kPurgeData = 12;
inline constexpr uint8_t kServerAnswer = 100;

// SET-PARITY, SET-STOPSIZE, SET-CONTROL and PURGE-DATA values.
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kParityOdd = 2;
inline constexpr uint8_t kParityEven = 3;
inline constexpr uint8_t kStopOne = 1;
inline constexpr uint8_t kStopTwo = 2;
inline constexpr uint8_t kNoFlowControl = 1;
inline constexpr uint8_t kDtrOn = 8;
inline constexpr uint8_t kRtsOn = 11;
inline constexpr uint8_t kPurgeServerReceive = 1;
}  // namespace telnet

// A line setting the server answers for.
enum class LineParameter : uint8_t {
    baudRate = telnet::kSetBaudRate,
    dataSize = telnet::kSetDataSize,
    parity = telnet::kSetParity,
    stopSize = telnet::kSetStopSize,
};

// What the server said of the com port option.
struct ComPortEvent {
    enum class Kind {
        agreed,    // it takes line settings from us
        refused,   // it takes none: a plain Telnet server
        answered,  // it now runs `parameter` at `value`
    };
    Kind kind;
    LineParameter parameter = LineParameter::baudRate;
    uint32_t value = 0;
    friend bool operator==(const ComPortEvent&, const ComPortEvent&) = default;
};

// What one piece of the server's stream turned into.
struct CodecOutput {
    std::string data;   // the serial line's bytes, with the server's doubling undone
    std::string reply;  // for the server: answers to its option requests
    std::vector<ComPortEvent> events;
};

// The client's side of a Telnet stream carrying a serial line (RFC 2217): it
// takes the server's bytes in pieces as they come, however they are cut, and
// gives the line's bytes, the answers owed to the server and what the
// server said of the line; it makes the bytes the client sends. It keeps no
// clock and waits for nothing: whoever moves the bytes decides how long an
// answer may take.
//
// Options are negotiated as RFC 1143 has it, so that no request is answered
// twice and no two peers answer each other for ever: an answer goes out
// only where the option's state changes, and an option the client does not
// take is refused once. The client offers COM-PORT-OPTION and BINARY both
// ways, and takes SUPPRESS-GO-AHEAD; it refuses everything else, ECHO
// among them, since an echo of the commands would read as the instrument's
// answers.
//
// Whatever the server sends, the codec's memory stays bounded: a
// subnegotiation longer than any the client understands is skipped to its
// end, and a command inside one that does not end it cuts it short.
class Rfc2217Codec {
public:
    // Longest subnegotiation kept; longer ones carry nothing the client reads.
    static constexpr size_t kSubnegotiationLimit = 16;

    // The client's offers, sent once the connection is made.
    std::string Offers();

    // Takes the next piece of the server's stream; appends to out.
    void Take(std::string_view bytes, CodecOutput& out);

    // Whether the server has agreed to take line settings.
    bool ComPortAgreed() const { return us_[telnet::kComPortOption] == Side::yes; }

    // The line's bytes for the server, every 0xFF doubled, appended to out.
    static void Escape(std::string_view data, std::string& out);

    // COM-PORT-OPTION commands.
    static std::string SetBaudRate(uint32_t baud);
    static std::string SetDataSize(uint8_t bits);
    static std::string SetParity(uint8_t parity);
    static std::string SetStopSize(uint8_t stopSize);
    static std::string SetControl(uint8_t control);
    static std::string PurgeData(uint8_t what);

private:
    enum class Side : uint8_t { no, yes, asked };
    enum class State : uint8_t { data, command, option, subnegotiation, subnegotiationCommand };

    void Negotiate(uint8_t verb, uint8_t option, CodecOutput& out);
    void TheirSide(bool will, uint8_t option, CodecOutput& out);
    void OurSide(bool doIt, uint8_t option, CodecOutput& out);
    void EndSubnegotiation(CodecOutput& out);

    State state_ = State::data;
    uint8_t verb_ = 0;
    std::string subnegotiation_;
    bool subnegotiationTooLong_ = false;
    std::array<Side, 256> us_{};    // options we perform (WILL/WONT, asked by DO/DONT)
    std::array<Side, 256> them_{};  // options the server performs (DO/DONT, asked by WILL/WONT)
    std::array<bool, 256> refusedUs_{};
    std::array<bool, 256> refusedThem_{};
};

}  // namespace vantiro
