#pragma once

#include <cstdint>
#include <optional>

namespace vantiro {
// Per-baud pacing of the link.
struct Pacing {
    uint32_t baud;
    uint32_t pollTicks;  // Timer1 ticks
    int32_t quietLimit;  // Timer0 ticks
    uint32_t dwell;      // Timer1 ticks a search step waits at this baud
};

inline constexpr Pacing pacingTable[] = {
    {300, 50, 8, 20}, {600, 25, 7, 10}, {1200, 12, 6, 8}, {2400, 8, 4, 5},
    {4800, 5, 3, 3},  {9600, 5, 2, 2},  {14400, 5, 1, 2}, {19200, 5, 0, 2},
};

// Faster rates have no row: the lookup changes nothing and imposes no dwell.
inline std::optional<Pacing> PacingFor(uint32_t baud) {
    for (const Pacing& row : pacingTable)
        if (row.baud == baud) return row;
    return std::nullopt;
}

struct SearchStep {
    uint32_t baud;
    uint32_t parity;
    const char* stepText;  // first part of the row-2 label
};

// Three groups of eleven steps, one per parity; the 9600 steps numbered 1, 5
// and 7 always probe without parity. The step numbers repeat on purpose: the
// label shows them to the user exactly as they stand here.
inline constexpr int kSearchSteps = 33;
inline constexpr SearchStep lineSearchTable[kSearchSteps] = {
    {9600, 0, "1.  9600, "}, {19200, 0, "1. 19200, "}, {14400, 0, "2. 14400, "},
    {9600, 0, "3.  9600, "}, {4800, 0, "4.  4800, "},  {2400, 0, "5.  2400, "},
    {9600, 0, "5.  9600, "}, {1200, 0, "6.  1200, "},  {600, 0, "7.   600, "},
    {9600, 0, "7.  9600, "}, {300, 0, "8.   300, "},

    {9600, 0, "1.  9600, "}, {19200, 1, "1. 19200, "}, {14400, 1, "2. 14400, "},
    {9600, 1, "3.  9600, "}, {4800, 1, "4.  4800, "},  {2400, 1, "5.  2400, "},
    {9600, 0, "5.  9600, "}, {1200, 1, "6.  1200, "},  {600, 1, "7.   600, "},
    {9600, 0, "7.  9600, "}, {300, 1, "8.   300, "},

    {9600, 0, "1.  9600, "}, {19200, 2, "1. 19200, "}, {14400, 2, "2. 14400, "},
    {9600, 2, "3.  9600, "}, {4800, 2, "4.  4800, "},  {2400, 2, "5.  2400, "},
    {9600, 0, "5.  9600, "}, {1200, 2, "6.  1200, "},  {600, 2, "7.   600, "},
    {9600, 0, "7.  9600, "}, {300, 2, "8.   300, "},
};

}  // namespace vantiro
