#pragma once

#include <QSize>
#include <QString>
#include <array>

namespace vantiro {
// One of the instrument's sixteen keys: what it says, where it lies on the
// panel (window coordinates of its top-left corner) and the code character
// its command carries. Key k's pictures are 2k (pressed) and 2k + 1
// (released) of the key artwork, so the order of this table is binding.
struct PanelKey {
    const char* legend;
    int left, top;
    char code;
};

inline constexpr QSize kKeySize(65, 45);

// As the keys lie on the instrument:
//   7 8 9 MENU / 4 5 6 up / 1 2 3 down / 0 point left ENT
inline constexpr std::array<PanelKey, 16> kPanelKeys = {{
    {"0", 60, 400, '0'},
    {"1", 60, 344, '1'},
    {"2", 140, 344, '2'},
    {"3", 220, 344, '3'},
    {"4", 60, 288, '4'},
    {"5", 140, 288, '5'},
    {"6", 220, 288, '6'},
    {"7", 60, 232, '7'},
    {"8", 140, 232, '8'},
    {"9", 220, 232, '9'},
    {"point", 140, 400, ':'},
    {"down", 300, 344, '?'},
    {"ENT", 300, 400, '='},
    {"left", 220, 400, ';'},
    {"MENU", 300, 232, '<'},
    {"up", 300, 288, '>'},
}};

// The object name a key's control goes by, for tools and tests that look
// for it: "key 7", "key MENU".
inline QString KeyObjectName(const PanelKey& key) {
    return QStringLiteral("key ") + QLatin1String(key.legend);
}

}  // namespace vantiro
