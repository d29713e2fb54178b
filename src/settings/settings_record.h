#pragma once

#include <cstdint>

// The persisted settings: six 32-bit unsigned fields, stored in this order,
// little-endian, as the 24 bytes of the configuration file.
struct SettingsRecord {
    uint32_t port = 0;      // 1..8, the port COMn
    uint32_t baud = 0;      // bits per second
    uint32_t parity = 0;    // 0 none, 1 odd, 2 even
    uint32_t byteSize = 0;  // 5..8 data bits
    uint32_t stopBits = 0;  // 1 or 2; kept, never applied (the line runs with two)
    uint32_t keySound = 0;  // 1 = key click
    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

// The five line values applied to the port (activeSettings): no key sound.
struct LineSettings {
    uint32_t port = 0;
    uint32_t baud = 0;
    uint32_t parity = 0;
    uint32_t byteSize = 0;
    uint32_t stopBits = 0;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

inline constexpr SettingsRecord kDefaultSettings{1, 9600, 0, 8, 2, 0};

// The eleven rates the program offers and applies.
inline constexpr uint32_t kTableBauds[] = {300, 600, 1200, 2400, 4800, 9600,
                                          14400, 19200, 38400, 57600, 115200};

constexpr bool IsTableBaud(uint32_t baud) {
    for (uint32_t rate : kTableBauds)
        if (rate == baud) return true;
    return false;
}
