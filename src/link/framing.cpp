/*
 * Builds the outgoing messages by putting CR and LF around bare command texts; KeyCommand alone
 * returns an unframed text, which still needs QueuedMessage around it.
 */
#include "link/framing.h"

namespace vantiro {
std::string KeyCommand(char code) {
    // The code goes in unchecked: '5' gives "BEEP&M5&LCD".
    return "BEEP&M" + std::string(1, code) + "&LCD";
}

std::string SearchProbe() {
    return CR + CR + CR + std::string(Command::Search) + CR;
}

std::string GreetingMessage() {
    return CR + LF + std::string(Command::Greeting) + CR;
}

std::string LanguageMessage(Language language) {
    const auto text =
        language == Language::chinese ? Command::LanguageChinese : Command::LanguageEnglish;
    return CR + LF + std::string(text) + CR + LF;
}

std::string QueuedMessage(const std::string& command) {
    return CR + LF + command + CR;
}

std::string PollMessage() {
    return CR + LF + std::string(Command::Poll) + CR;
}

}  // namespace vantiro
