#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

// The instrument's display is 2 rows of 20 columns. Rows are GBK bytes: an
// ASCII character is one byte and one column, a Chinese character two bytes
// and two columns, so a byte count is a column count.
inline constexpr std::size_t kRowColumns = 20;

// Exactly 20 bytes: padded with spaces, or cut without splitting a Chinese
// character (a half character would garble the rest of the row on the PC).
std::string FitRow(std::string_view text);

std::string PadRight(std::string_view text, std::size_t width);
std::string PadLeft(std::string_view text, std::size_t width);

}  // namespace sim
