#pragma once

#include <array>
#include <cstdint>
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

// One asking of a device server for a line format, and its answers: which
// settings are still unanswered, and which it answered with another value
// than asked. It keeps no clock: whoever waits for the answers decides when
// they are overdue.
class LineFormatExchange {
public:
    // The commands that ask for format, with no flow control and DTR and
    // RTS on, whose answers are not waited for: a server in front of a
    // pseudo-terminal never sends them. The four settings count as
    // unanswered from now on.
    std::string Ask(const ServerLineFormat& format);

    // The server runs parameter at value now. Returns, for people, what it
    // runs instead of what was asked; empty when it is what was asked or was
    // not waited for.
    std::string Answered(LineParameter parameter, uint32_t value);

    // Whether every setting asked for has been answered.
    bool Settled() const { return waiting_ == std::array<bool, 4>{}; }

    // Stops waiting. Returns, for people, the settings still unanswered
    // ("parity, stop bits"); empty when there were none.
    std::string GiveUp();

private:
    ServerLineFormat asked_;
    std::array<bool, 4> waiting_{};  // by LineParameter, less one
};

// A setting's value for people: "2400 baud", "7 data bits", "even parity",
// "2 stop bits".
std::string DescribeSetting(LineParameter parameter, uint32_t value);

}  // namespace vantiro
