#pragma once

#include <cstdint>

#include "link/line_settings.h"

namespace vantiro {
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

inline constexpr SettingsRecord kDefaultSettings{1, 9600, 0, 8, 2, 0};

}  // namespace vantiro
