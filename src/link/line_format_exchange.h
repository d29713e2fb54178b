#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/rfc2217_codec.h"

namespace vantiro {
// A line format as a serial device server is asked for it (RFC 2217 codes).
struct ServerLineFormat {
    uint32_t baud = 9600;
    uint8_t dataSize = 8;
    uint8_t parity = telnet::kParityNone;
    uint8_t stopSize = telnet::kStopTwo;
    friend bool operator==(const ServerLineFormat&, const ServerLineFormat&) = default;
};

// The askings of a device server for a line format, and its answers: which
// settings are still unanswered, and which it answered with another value
// than asked. The server answers in the order it was asked, so an answer
// while a later asking waits belongs to an earlier one and is passed over.
// It keeps no clock: whoever waits for the answers decides when they are
// overdue.
class LineFormatExchange {
public:
    // The commands that ask for format, with no flow control and DTR and
    // RTS on, whose answers are not waited for: a server in front of a
    // pseudo-terminal never sends them. The four settings count as
    // unanswered from now on.
    std::string Ask(const ServerLineFormat& format);

    // The server runs parameter at value now. Returns, for people, what it
    // runs instead of what the last asking asked; empty when it is that, or
    // the answer belongs to an earlier asking or to none.
    std::string Answered(LineParameter parameter, uint32_t value);

    // Whether every setting asked for has been answered.
    bool Settled() const { return unanswered_ == std::array<uint32_t, 4>{}; }

    // For people, the settings still unanswered ("parity, stop bits"); empty
    // when there are none.
    std::string Unanswered() const;

    // For people, what the server has made of the last asking so far: the
    // values it answered, each other one than asked with what was asked,
    // and the settings it has left unanswered ("the server set 2400 baud, 8
    // data bits, no parity, 1 stop bit (asked for 2 stop bits)"; "...; no
    // answer for the stop bits"). Empty before the first asking.
    std::string Report() const;

private:
    uint32_t AskedValue(size_t index) const;

    ServerLineFormat asked_;
    std::array<uint32_t, 4> unanswered_{};            // askings, by LineParameter less one
    std::array<std::optional<uint32_t>, 4> answers_;  // to the last asking
    bool everAsked_ = false;
};

// A setting's value for people: "2400 baud", "7 data bits", "even parity",
// "2 stop bits".
std::string DescribeSetting(LineParameter parameter, uint32_t value);

}  // namespace vantiro
