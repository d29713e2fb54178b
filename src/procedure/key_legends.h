#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantiro {
// The code a panel key's command carries, by the legend a procedure names
// it with: "0" to "9", "." and the words "LEFT", "UP", "DOWN", "MENU" and
// "ENT" (in any case); none for anything else.
std::optional<char> KeyCodeOfLegend(std::string_view legend);

// The code of a character of a text a procedure types: digits and the
// point, with "-" and "+" for the down and up keys as on the PC's keyboard.
std::optional<char> KeyCodeOfTyped(char character);

// The legend a procedure names a key code's key by: "7", ".", "MENU"...;
// empty for a code no key carries.
std::string LegendOfKeyCode(char code);

// The legends, for messages: "0-9 . LEFT UP DOWN MENU ENT".
inline constexpr std::string_view kKeyLegendList = "\"0\"-\"9\", \".\", LEFT, UP, DOWN, MENU, ENT";

}  // namespace vantiro
