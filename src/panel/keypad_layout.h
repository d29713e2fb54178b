#pragma once

#include <QSize>
#include <QString>
#include <array>

namespace vantiro {
// One of the instrument's sixteen keys: what it says, where it lies on the
// panel (window coordinates of its top-left corner), the code character
// its command carries, the name a screen reader says for it and the PC's
// keys that press it (its tool tip; keyboard_keys.h maps them). Key k's
// pictures are 2k (pressed) and 2k + 1 (released) of the key artwork, so
// the order of this table is binding.
struct PanelKey {
    const char* legend;
    int left, top;
    char code;
    const char* spokenName;
    const char* keyboardTip;
};

inline constexpr QSize kKeySize(65, 45);

// As the keys lie on the instrument:
//   7 8 9 MENU / 4 5 6 up / 1 2 3 down / 0 point left ENT
inline constexpr std::array<PanelKey, 16> kPanelKeys = {{
    {"0", 60, 400, '0', "0", "Keyboard: 0"},
    {"1", 60, 344, '1', "1", "Keyboard: 1"},
    {"2", 140, 344, '2', "2", "Keyboard: 2"},
    {"3", 220, 344, '3', "3", "Keyboard: 3"},
    {"4", 60, 288, '4', "4", "Keyboard: 4"},
    {"5", 140, 288, '5', "5", "Keyboard: 5"},
    {"6", 220, 288, '6', "6", "Keyboard: 6"},
    {"7", 60, 232, '7', "7", "Keyboard: 7"},
    {"8", 140, 232, '8', "8", "Keyboard: 8"},
    {"9", 220, 232, '9', "9", "Keyboard: 9"},
    {"point", 140, 400, ':', "Decimal point", "Keyboard: ."},
    {"down", 300, 344, '?', "Down / minus", "Keyboard: Down or -"},
    {"ENT", 300, 400, '=', "Enter", "Keyboard: Enter"},
    {"left", 220, 400, ';', "Left", "Keyboard: Backspace or Left"},
    {"MENU", 300, 232, '<', "Menu", "Keyboard: Esc or M"},
    {"up", 300, 288, '>', "Up / plus", "Keyboard: Up or +"},
}};

// The object name a key's control goes by, for tools and tests that look
// for it: "key 7", "key MENU".
inline QString KeyObjectName(const PanelKey& key) {
    return QStringLiteral("key ") + QLatin1String(key.legend);
}

}  // namespace vantiro
