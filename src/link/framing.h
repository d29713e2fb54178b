#pragma once

#include <array>
#include <string>
#include <string_view>

#include "link/language.h"

namespace vantiro {
// Framing characters.
inline const std::string CR = "\r";
inline const std::string LF = "\n";
inline const std::string SUB = "\x1A";
inline const std::string SOH = "\x01";

// Command texts. The instrument is spoken to in these exact bytes; none of
// them is ever taken apart or computed.
namespace Command {
inline constexpr std::string_view Search = "DL";
inline constexpr std::string_view Greeting = "BEEP&LCD";
inline constexpr std::string_view LanguageChinese = "LANGUAGE1&MENU00&LCD";
inline constexpr std::string_view LanguageEnglish = "LANGUAGE0&MENU00&LCD";
inline constexpr std::string_view Poll = "LCD";
// Title-bar buttons (queued like keys).
inline constexpr std::string_view SwitchToChinese = "LANGUAGE1&MENU00&LCD&BEEP";
inline constexpr std::string_view SwitchToEnglish = "LANGUAGE0&MENU00&LCD&BEEP";
inline constexpr std::string_view Set9600 = "BAUDRATE2&MENU62&LCD";
}  // namespace Command

// "BEEP&M" + code + "&LCD" for the key codes '0'..'?' (0x30..0x3F):
// digits, then decimal point ':', left ';', MENU '<', ENT '=', up '>', down '?'.
std::string KeyCommand(char code);

// The six kinds of outgoing message.
std::string SearchProbe();                              // CR CR CR "DL" CR
std::string GreetingMessage();                          // CR LF "BEEP&LCD" CR
std::string LanguageMessage(Language language);         // CR LF "LANGUAGEn&MENU00&LCD" CR LF
std::string QueuedMessage(const std::string& command);  // CR LF command CR
std::string PollMessage();                              // CR LF "LCD" CR

}  // namespace vantiro
