#pragma once

#include <cstdint>

namespace vantiro {
// The five line values applied to the port (activeSettings): port, rate and
// character format. The line search changes baud and parity as it goes.
struct LineSettings {
    uint32_t port = 0;      // 1..8, the port COMn
    uint32_t baud = 0;      // bits per second
    uint32_t parity = 0;    // 0 none, 1 odd, 2 even
    uint32_t byteSize = 0;  // 5..8 data bits
    uint32_t stopBits = 0;  // 1 or 2; the line always runs with two
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// The eleven rates the program offers and applies.
inline constexpr uint32_t kTableBauds[] = {300,   600,   1200,  2400,  4800,  9600,
                                           14400, 19200, 38400, 57600, 115200};

constexpr bool IsTableBaud(uint32_t baud) {
    for (uint32_t rate : kTableBauds)
        if (rate == baud) return true;
    return false;
}

}  // namespace vantiro
