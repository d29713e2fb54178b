/*
 * Translates panel key legends and typed characters to one-character key codes, and codes back to
 * legends. Digits stand for themselves, the point has its own constant, and both directions for
 * words search one table, so they cannot disagree.
 */
#include "procedure/key_legends.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vantiro {
namespace {

// The instrument's command codes of the keys that carry words.
constexpr std::array<std::pair<std::string_view, char>, 6> kWordKeys = {{
    {"LEFT", ';'},
    {"UP", '>'},
    {"DOWN", '?'},
    {"MENU", '<'},
    {"ENT", '='},
    {"ENTER", '='},
}};

constexpr char kPointCode = ':';

}  // namespace

std::optional<char> KeyCodeOfLegend(std::string_view legend) {
    // The cast is needed: isdigit is undefined for a negative char.
    if (legend.size() == 1 && (std::isdigit(static_cast<unsigned char>(legend[0])) != 0))
        return legend[0];
    if (legend == ".") return kPointCode;
    // Case is folded for words only: "Menu" becomes "MENU" and gives '<'; an empty legend matches
    // no row.
    std::string upper(legend);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto& [word, code] : kWordKeys)
        if (upper == word) return code;
    return std::nullopt;
}

std::string LegendOfKeyCode(char code) {
    if (std::isdigit(static_cast<unsigned char>(code)) != 0) return std::string(1, code);
    if (code == kPointCode) return ".";
    // The first row wins, so '=' gives "ENT", never "ENTER".
    for (const auto& [word, wordCode] : kWordKeys)
        if (wordCode == code) return std::string(word);
    return {};
}

std::optional<char> KeyCodeOfTyped(char character) {
    if (std::isdigit(static_cast<unsigned char>(character)) != 0) return character;
    switch (character) {
        case '.': return kPointCode;
        case '-': return '?';
        case '+': return '>';
        default: return std::nullopt;
    }
}

}  // namespace vantiro
